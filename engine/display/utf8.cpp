// A small UTF-8 decoder; overlong and surrogate forms are taken as broken bytes.
#include "engine/display/utf8.h"

namespace engine {

// Walks the bytes once and emits one CodePoint for each well-formed sequence. A byte that starts
// none becomes U+FFFD with length 1, and decoding resumes at the very next byte, so a broken
// sequence never swallows the valid text after it.
std::vector<CodePoint> decodeUtf8(const std::string& text)
{
    std::vector<CodePoint> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t len = 1;
        char32_t cp = 0xFFFD;
        if (c < 0x80) {
            cp = c;
        } else {
            std::size_t need = 0;
            char32_t min = 0;
            // The lead byte tells how many bytes follow; min is the smallest value that needs that
            // length. C0 80 decodes to 0, below 0x80, so it yields two U+FFFD.
            if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; min = 0x80; }
            else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; min = 0x800; }
            else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; min = 0x10000; }
            bool ok = need > 0;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                // The bounds test comes first, so a sequence cut off by the string's end is not
                // read past it.
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF))
                len = need + 1;
            else
                cp = 0xFFFD;
        }
        CodePoint decoded;
        decoded.value = cp;
        decoded.offset = i;
        decoded.length = len;
        out.push_back(decoded);
        i += len;
    }
    return out;
}

} // namespace engine
