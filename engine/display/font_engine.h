// What text layout needs of a font rasteriser: faces by file and pixel size, glyph coverage and widths.
#pragma once

#include <string>

namespace engine {

using FaceId = int;
constexpr FaceId kNoFace = -1;

class FontEngine {
public:
    virtual ~FontEngine() = default;
    // Opens (or finds already open) a font file at a pixel size; kNoFace when it cannot be read.
    virtual FaceId face(const std::string& path, int pixelSize) = 0;
    virtual bool hasGlyph(FaceId face, char32_t codePoint) = 0;
    // The advance width in pixels of a run drawn in one face.
    virtual int textWidth(FaceId face, const std::string& utf8) = 0;
    virtual int lineSkip(FaceId face) = 0;
    virtual int ascent(FaceId face) = 0;
};

} // namespace engine
