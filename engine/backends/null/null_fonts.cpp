// Fixed font metrics: widths from the character class alone, lines from the pixel size alone.
#include "engine/backends/null/null_fonts.h"

#include "engine/display/utf8.h"

#include <filesystem>

namespace engine {

namespace {

// East Asian wide and full-width characters, which take a whole em in the fonts this app ships.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6);
}

} // namespace

int NullFonts::advance(char32_t codePoint, int pixelSize)
{
    return isWide(codePoint) ? pixelSize : (pixelSize + 1) / 2;
}

FaceId NullFonts::face(const std::string& path, int pixelSize)
{
    const auto key = std::make_pair(path, pixelSize);
    auto it = m_byKey.find(key);
    if (it != m_byKey.end())
        return it->second;
    std::error_code ec;
    FaceId id = kNoFace;
    if (pixelSize > 0 && std::filesystem::is_regular_file(path, ec)) {
        id = static_cast<FaceId>(m_sizes.size());
        m_sizes.push_back(pixelSize);
    }
    m_byKey.emplace(key, id);
    return id;
}

int NullFonts::pixelSize(FaceId face) const
{
    if (face < 0 || static_cast<std::size_t>(face) >= m_sizes.size())
        return 0;
    return m_sizes[static_cast<std::size_t>(face)];
}

bool NullFonts::hasGlyph(FaceId face, char32_t)
{
    return pixelSize(face) > 0;
}

int NullFonts::textWidth(FaceId face, const std::string& utf8)
{
    const int size = pixelSize(face);
    int width = 0;
    for (const CodePoint& cp : decodeUtf8(utf8))
        width += advance(cp.value, size);
    return width;
}

int NullFonts::lineSkip(FaceId face)
{
    const int size = pixelSize(face);
    return size + (size + 3) / 4;
}

int NullFonts::ascent(FaceId face)
{
    return pixelSize(face) * 4 / 5;
}

} // namespace engine
