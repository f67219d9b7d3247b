// PNG files straight through libpng, in the byte order of SDL's ARGB8888 surfaces: pictures decoded
// once into the format their textures take, and frames written fast, without a converted copy.
#pragma once

#include <functional>
#include <string>

struct SDL_Surface;

namespace engine {

struct DecodedPng {
    SDL_Surface* surface { nullptr };  // ARGB8888; the caller frees it. Null when the file cannot be read.
    bool opaque { false };             // The file has no alpha channel and no transparent colour.
    std::string error;
};

DecodedPng readPng(const std::string& path);

// Takes `rows` finished rows from row `y` down, ARGB8888, `pitch` bytes apart; false stops the reading.
using PngRows = std::function<bool(int y, int rows, const void* pixels, int pitch)>;

// What streaming a picture gave: Unsupported for a file it leaves to readPng (interlaced, 16 bits a
// channel, a gamma other than sRGB's), which readPng then reads as ever.
struct StreamedPng {
    enum class Result { Done, Failed, Unsupported };
    Result result { Result::Failed };
    bool opaque { false };
    std::string error;
};

// A part of a picture at its drawn size, in drawn pixels.
struct PngPart {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

// Reads a picture at `width` × `height` and hands it over a strip of rows at a time, scaled while it is
// read with the bilinear filter of SDL_SoftStretchLinear: two source rows and one strip are all it holds,
// never the whole picture at either size.
StreamedPng streamPng(const std::string& path, int width, int height, const PngRows& onRows);
// The same for `part` of the drawn picture only (a picture reaching past the screen's edges): its pixels
// are those of the whole drawn picture, `y` counts from the part's top row, and reading stops after its last.
StreamedPng streamPng(const std::string& path, int width, int height, const PngPart& part, const PngRows& onRows);

// Writes an ARGB8888 surface as an RGB PNG (its alpha is taken as opaque), with a fast zlib level and no
// row filter: screenshots are written far more often than they are kept. False, with the partial file
// removed, when any byte could not be written.
bool writePng(const std::string& path, const SDL_Surface& frame, std::string& error);

} // namespace engine
