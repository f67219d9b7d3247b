// What text layout needs of a font rasteriser: faces by file and pixel size, glyph coverage and widths.
#pragma once

#include <cstdint>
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
    // True while a font file that is not there yet is on its way (a page fetches its fonts as it needs
    // them): it is not missing, and its face will open later.
    virtual bool pending(const std::string& /*path*/) const { return false; }
    // Grows whenever a font file that was on its way arrives, so that texts laid out without it are laid
    // out again.
    virtual std::uint64_t generation() const { return 0; }
};

} // namespace engine
