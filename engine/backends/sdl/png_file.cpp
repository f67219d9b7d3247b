// libpng's row reader for pictures streamed at their drawn size, its simplified reader for the rest, its full
// writer for the speed settings.
#include "engine/backends/sdl/png_file.h"

#include <SDL.h>
#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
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

void onPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// SDL_SoftStretchLinear's sampling: positions in 16.16 fixed point, weights of 7 bits, so that a picture
// scaled while it is read looks as it did when a decoded copy was stretched.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
// Rows handed over at a time: few enough to stay small, enough that the texture is updated seldom.
constexpr int kStripRows = 32;

// The two source pixels (or rows) one destination pixel blends, and the weight of the second.
struct Sample {
    int first { 0 };
    int second { 0 };
    int weight { 0 };
};

std::vector<Sample> samples(int source, int drawn)
{
    std::vector<Sample> out(static_cast<std::size_t>(drawn));
    const int step = static_cast<int>((static_cast<std::int64_t>(source) << 16) / drawn);
    // The first pixel's centre in source coordinates, rounded as SDL rounds it, less half a pixel.
    int at = static_cast<int>((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    for (Sample& s : out) {
        const int index = at >> 16;
        if (at < 0) {
            s = { 0, 0, 0 };  // Before the first centre: the edge pixel alone.
        } else if (index > source - 2) {
            s = { source - 1, source - 1, 0 };
        } else {
            s = { index, index + 1, (at >> (16 - kWeightBits)) & (kWeightOne - 1) };
        }
        at += step;
    }
    return out;
}

// One drawn row from two source rows: each channel blended down the column first, over the whole source row
// at once, then along the row, kept at full precision in between as SDL's SSE2 path keeps it.
void scaleRow(const std::uint8_t* top, const std::uint8_t* bottom, int down, std::size_t sourceBytes,
              const std::vector<Sample>& across, std::uint16_t* column, std::uint8_t* out)
{
    const int up = kWeightOne - down;
    for (std::size_t i = 0; i < sourceBytes; ++i)
        column[i] = static_cast<std::uint16_t>(top[i] * up + bottom[i] * down);
    for (const Sample& s : across) {
        const std::uint16_t* l = column + 4 * s.first;
        const std::uint16_t* r = column + 4 * s.second;
        const std::uint32_t right = static_cast<std::uint32_t>(s.weight);
        const std::uint32_t left = kWeightOne - right;
        for (int c = 0; c < 4; ++c)
            out[c] = static_cast<std::uint8_t>((l[c] * left + r[c] * right) >> (2 * kWeightBits));
        out += 4;
    }
}

struct Reader {
    std::FILE* file { nullptr };
    png_structp png { nullptr };
    png_infop info { nullptr };
    std::string error;
    std::vector<std::uint8_t> rows[2];  // The last two source rows read, row r in rows[r % 2].
    std::vector<std::uint8_t> strip;
    std::vector<std::uint16_t> column;  // A source row blended down, before it is blended along.
    std::vector<Sample> across;
    std::vector<Sample> down;
    ~Reader()
    {
        png_destroy_read_struct(&png, &info, nullptr);
        if (file)
            std::fclose(file);
    }
};

// Everything that touches libpng sits here; what must survive a longjmp lives in the reader.
bool streamRows(Reader& r, int width, int height, const PngPart& part, const PngRows& onRows, StreamedPng& out)
{
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.error, onPngError, onPngWarning);
    if (!r.png)
        return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return false;
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    png_uint_32 sourceWidth = 0, sourceHeight = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &sourceWidth, &sourceHeight, &depth, &colour, &interlace, nullptr, nullptr);
    // The simplified reader corrects gamma and colour profiles and merges interlaced passes; such files
    // are left to it.
    png_fixed_point gamma = 0;
    const bool srgbGamma = !png_get_gAMA_fixed(r.png, r.info, &gamma) || std::abs(gamma - 45455) < 100;
    if (interlace != PNG_INTERLACE_NONE || depth > 8 || !srgbGamma || png_get_valid(r.png, r.info, PNG_INFO_iCCP)
        || sourceWidth > 65535 || sourceHeight > 65535) {
        out.result = StreamedPng::Result::Unsupported;
        return true;
    }
    const bool transparent = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparent;
    out.opaque = !alpha;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    if (transparent)
        png_set_tRNS_to_alpha(r.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    // Blue, green, red, alpha in memory on a little-endian machine: SDL's ARGB8888.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        png_set_bgr(r.png);
        if (!alpha)
            png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(r.png);
        if (!alpha)
            png_set_filler(r.png, 0xff, PNG_FILLER_BEFORE);
    }
    png_read_update_info(r.png, r.info);
    const std::size_t sourceRow = static_cast<std::size_t>(sourceWidth) * 4;
    if (png_get_rowbytes(r.png, r.info) != sourceRow) {
        out.result = StreamedPng::Result::Unsupported;
        return true;
    }
    const bool sameSize = static_cast<int>(sourceWidth) == width && static_cast<int>(sourceHeight) == height;
    r.across = samples(static_cast<int>(sourceWidth), width);
    r.across.erase(r.across.begin() + part.x + part.width, r.across.end());
    r.across.erase(r.across.begin(), r.across.begin() + part.x);
    r.down = samples(static_cast<int>(sourceHeight), height);
    r.rows[0].resize(sourceRow);
    r.rows[1].resize(sourceRow);
    r.column.resize(sourceRow);
    const std::size_t partRow = static_cast<std::size_t>(part.width) * 4;
    r.strip.resize(partRow * kStripRows);

    int read = 0;
    int inStrip = 0;
    const int end = part.y + part.height;
    for (int y = part.y; y < end; ++y) {
        const Sample& s = r.down[static_cast<std::size_t>(y)];
        // The samples only move down, so the two rows this one needs are the last two read; the rows above
        // the part are read (a PNG is one stream) but not scaled, those below it not at all.
        while (read <= s.second) {
            png_read_row(r.png, r.rows[read % 2].data(), nullptr);
            ++read;
        }
        std::uint8_t* row = r.strip.data() + partRow * static_cast<std::size_t>(inStrip);
        if (sameSize)
            std::memcpy(row, r.rows[s.first % 2].data() + static_cast<std::size_t>(part.x) * 4, partRow);
        else
            scaleRow(r.rows[s.first % 2].data(), r.rows[s.second % 2].data(), s.weight, sourceRow, r.across,
                     r.column.data(), row);
        if (++inStrip == kStripRows || y == end - 1) {
            if (!onRows(y + 1 - inStrip - part.y, inStrip, r.strip.data(), static_cast<int>(partRow))) {
                r.error = "the rows could not be taken";
                return false;
            }
            inStrip = 0;
        }
    }
    out.result = StreamedPng::Result::Done;
    return true;
}

} // namespace

StreamedPng streamPng(const std::string& path, int width, int height, const PngRows& onRows)
{
    return streamPng(path, width, height, PngPart { 0, 0, width, height }, onRows);
}

StreamedPng streamPng(const std::string& path, int width, int height, const PngPart& part, const PngRows& onRows)
{
    StreamedPng out;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        out.result = StreamedPng::Result::Unsupported;
        return out;
    }
    if (part.x < 0 || part.y < 0 || part.width <= 0 || part.height <= 0 || part.x + part.width > width ||
        part.y + part.height > height) {
        out.error = "the part asked for is not inside the picture";
        return out;
    }
    Reader r;
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) {
        out.error = std::strerror(errno);
        return out;
    }
    if (!streamRows(r, width, height, part, onRows, out)) {
        out.result = StreamedPng::Result::Failed;
        out.error = r.error.empty() ? "libpng could not start" : r.error;
    }
    return out;
}

namespace {

struct Writer {
    png_structp png { nullptr };
    png_infop info { nullptr };
    ~Writer() { png_destroy_write_struct(&png, &info); }
};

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
    // A shot replaces a file, or a link, which then points nowhere new: never a folder or a device.
    struct stat target {};
    if (lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) {
        error = "not a file";
        return false;
    }
    // Written whole into a fresh file beside it, synced, then renamed over it: a shot is never half
    // there, and never written through a link.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string temp = folder + "/.shot-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        close(fd);
        std::remove(temp.c_str());
        return false;
    }
    bool ok = writeRows(file, frame, error);
    // A full disk may only show when the last bytes are flushed.
    if (std::fflush(file) != 0 || std::ferror(file) || fsync(fileno(file)) != 0) {
        if (ok)
            error = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && chmod(temp.c_str(), 0644) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    // The rename itself made durable.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace engine
