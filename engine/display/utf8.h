// Decoding UTF-8 into code points, tolerant of broken bytes (each becomes U+FFFD).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct CodePoint {
    char32_t value { 0 };
    std::size_t offset { 0 };  // First byte in the string.
    std::size_t length { 0 };  // Bytes it takes.
};

std::vector<CodePoint> decodeUtf8(const std::string& text);

} // namespace engine
