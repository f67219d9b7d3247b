// Decoding UTF-8 into code points, tolerant of broken bytes (each becomes U+FFFD).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct CodePoint {
    char32_t value;
    std::size_t offset;  // First byte in the string.
    std::size_t length;  // Bytes it takes.
};

std::vector<CodePoint> decodeUtf8(const std::string& text);

} // namespace engine
