// PNG files straight through libpng, in the byte order of SDL's ARGB8888 surfaces: pictures decoded
// once into the format their textures take, and frames written fast, without a converted copy.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

struct DecodedPng {
    SDL_Surface* surface { nullptr };  // ARGB8888; the caller frees it. Null when the file cannot be read.
    bool opaque { false };             // The file has no alpha channel and no transparent colour.
    std::string error;
};

DecodedPng readPng(const std::string& path);

// Writes an ARGB8888 surface as an RGB PNG (its alpha is taken as opaque), with a fast zlib level and no
// row filter: screenshots are written far more often than they are kept. False, with the partial file
// removed, when any byte could not be written.
bool writePng(const std::string& path, const SDL_Surface& frame, std::string& error);

} // namespace engine
