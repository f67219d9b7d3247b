// Fonts through SDL_ttf: faces opened once per file and pixel size, glyph coverage and run widths.
#pragma once

#include "engine/display/font_engine.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlFonts final : public FontEngine {
public:
    SdlFonts();
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    FaceId face(const std::string& path, int pixelSize) override;
    bool hasGlyph(FaceId face, char32_t codePoint) override;
    int textWidth(FaceId face, const std::string& utf8) override;
    int lineSkip(FaceId face) override;
    int ascent(FaceId face) override;
    // The SDL_ttf font behind a face, for drawing; null for an unknown face.
    TTF_Font* font(FaceId face) const;

private:
    std::map<std::pair<std::string, int>, FaceId> m_byKey;
    std::vector<TTF_Font*> m_fonts;
    std::map<std::pair<FaceId, char32_t>, bool> m_coverage;
};

} // namespace engine
