// The browser build's PNG functions: its pictures are SVG, drawn by the browser, and it takes no
// screenshots, so it carries no PNG codec (libpng and zlib's compressor stay out of the download).
#include "engine/backends/sdl/png_file.h"

namespace engine {

DecodedPng readPng(const std::string& path)
{
    DecodedPng out;
    out.error = "the browser build reads no PNG file (" + path + "): its pictures are SVG";
    return out;
}

StreamedPng streamPng(const std::string& path, int width, int height, const PngRows& onRows)
{
    return streamPng(path, width, height, PngPart { 0, 0, width, height }, onRows);
}

StreamedPng streamPng(const std::string&, int, int, const PngPart&, const PngRows&)
{
    // Left to readPng, which says why no PNG is read here.
    StreamedPng out;
    out.result = StreamedPng::Result::Unsupported;
    return out;
}

bool writePng(const std::string&, const SDL_Surface&, std::string& error)
{
    error = "the browser build writes no PNG file";
    return false;
}

} // namespace engine
