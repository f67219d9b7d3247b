// libpng's simplified reader for every colour type, its full writer for the speed settings.
#include "engine/backends/sdl/png_file.h"

#include <SDL.h>
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

DecodedPng readPng(const std::string& path)
{
    DecodedPng out;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        out.error = image.message;
        return out;
    }
    out.opaque = (image.format & PNG_FORMAT_FLAG_ALPHA) == 0;
    // Blue, green, red, alpha in memory: SDL's ARGB8888 on a little-endian machine.
    image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    out.surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
    if (!out.surface) {
        png_image_free(&image);
        out.error = SDL_GetError();
        return out;
    }
    if (!png_image_finish_read(&image, nullptr, out.surface->pixels, out.surface->pitch, nullptr)) {
        out.error = image.message;
        SDL_FreeSurface(out.surface);
        out.surface = nullptr;
    }
    return out;
}

namespace {

struct Writer {
    png_structp png { nullptr };
    png_infop info { nullptr };
    ~Writer() { png_destroy_write_struct(&png, &info); }
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything that touches libpng sits here, apart from locals that a longjmp would leave undefined.
bool writeRows(std::FILE* file, const SDL_Surface& frame, std::string& error)
{
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!w.png)
        return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return false;
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.h));
    for (int y = 0; y < frame.h; ++y)
        rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(frame.pixels) + static_cast<std::ptrdiff_t>(y) * frame.pitch;
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_init_io(w.png, file);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(frame.w), static_cast<png_uint_32>(frame.h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(w.png, 1);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(w.png, w.info);
    // The frame's own bytes: the fourth is skipped, the other three swapped as they go out.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        png_set_bgr(w.png);
        png_set_filler(w.png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(w.png, 0, PNG_FILLER_BEFORE);
    }
    png_write_image(w.png, rows.data());
    png_write_end(w.png, nullptr);
    return true;
}

} // namespace

bool writePng(const std::string& path, const SDL_Surface& frame, std::string& error)
{
    if (frame.format->format != SDL_PIXELFORMAT_ARGB8888) {
        error = "the frame is not in ARGB8888";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = writeRows(file, frame, error);
    // A full disk may only show when the last bytes are flushed.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok)
            error = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    // Only a file of our own making goes: never a device such as /dev/full.
    struct stat st {};
    if (!ok && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path.c_str());
    return ok;
}

} // namespace engine
