// SDL_ttf behind the engine's font interface.
#include "engine/backends/sdl/sdl_fonts.h"

#include <SDL_ttf.h>

namespace engine {

// Hands out faces as indexes into a list of open SDL_ttf fonts and answers questions of coverage
// and size through them. A font is opened on the first request for its path and size and stays
// open until destruction, so an index once given stays valid. The fonts have to be closed before
// TTF_Quit, as the destructor does.
SdlFonts::SdlFonts()
{
    TTF_Init();  // Counted by SDL_ttf, so several backends may live at once.
}

SdlFonts::~SdlFonts()
{
    for (TTF_Font* f : m_fonts)
        if (f)
            TTF_CloseFont(f);
    TTF_Quit();
}

FaceId SdlFonts::face(const std::string& path, int pixelSize)
{
    const auto key = std::make_pair(path, pixelSize);
    auto it = m_byKey.find(key);
    if (it != m_byKey.end())
        return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    FaceId id = kNoFace;
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        id = static_cast<FaceId>(m_fonts.size());
        m_fonts.push_back(f);
    }
    // A failed open is remembered as kNoFace, so a missing file is tried once per size.
    m_byKey.emplace(key, id);
    return id;
}

TTF_Font* SdlFonts::font(FaceId face) const
{
    if (face < 0 || static_cast<std::size_t>(face) >= m_fonts.size())
        return nullptr;
    return m_fonts[static_cast<std::size_t>(face)];
}

bool SdlFonts::hasGlyph(FaceId face, char32_t codePoint)
{
    TTF_Font* f = font(face);
    if (!f)
        return false;
    const auto key = std::make_pair(face, codePoint);
    auto it = m_coverage.find(key);
    if (it != m_coverage.end())
        return it->second;
    const bool has = TTF_GlyphIsProvided32(f, static_cast<Uint32>(codePoint)) != 0;
    m_coverage.emplace(key, has);
    return has;
}

int SdlFonts::textWidth(FaceId face, const std::string& utf8)
{
    TTF_Font* f = font(face);
    int w = 0, h = 0;
    // An unknown face, an empty text and a failed measurement all count as width 0.
    if (!f || utf8.empty() || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

int SdlFonts::lineSkip(FaceId face)
{
    TTF_Font* f = font(face);
    return f ? TTF_FontLineSkip(f) : 0;
}

int SdlFonts::ascent(FaceId face)
{
    TTF_Font* f = font(face);
    return f ? TTF_FontAscent(f) : 0;
}

} // namespace engine
