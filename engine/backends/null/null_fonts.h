// A font engine with fixed metrics and no font files read: every face covers every character, a narrow
// character is half the pixel size wide and a wide one (CJK, full-width forms) the whole pixel size.
// Layouts over it come out the same on every machine.
#pragma once

#include "engine/display/font_engine.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class NullFonts final : public FontEngine {
public:
    // A face exists for every file that exists, as a real engine finds it; kNoFace for a missing file.
    FaceId face(const std::string& path, int pixelSize) override;
    bool hasGlyph(FaceId face, char32_t codePoint) override;
    int textWidth(FaceId face, const std::string& utf8) override;
    int lineSkip(FaceId face) override;
    int ascent(FaceId face) override;

    // The advance of one character at a pixel size.
    static int advance(char32_t codePoint, int pixelSize);

private:
    int pixelSize(FaceId face) const;

    std::map<std::pair<std::string, int>, FaceId> m_byKey;
    std::vector<int> m_sizes;
};

} // namespace engine
