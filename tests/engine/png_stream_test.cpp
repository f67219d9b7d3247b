// Pictures read at their drawn size a strip at a time come out as the whole decoded picture stretched with
// SDL_SoftStretchLinear does, and opaque as the whole-picture reader finds them.
#include "engine/backends/sdl/png_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

// The picture as the renderer made it before: decoded whole, then stretched to the drawn size.
std::vector<std::uint8_t> stretched(const std::string& path, int width, int height, bool& opaque)
{
    DecodedPng decoded = readPng(path);
    EXPECT_NE(decoded.surface, nullptr) << decoded.error;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    if (!decoded.surface)
        return out;
    opaque = decoded.opaque;
    SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(decoded.surface, SDL_BLENDMODE_NONE);
    if (decoded.surface->w == width && decoded.surface->h == height)
        SDL_BlitSurface(decoded.surface, nullptr, drawn, nullptr);
    else
        EXPECT_EQ(SDL_SoftStretchLinear(decoded.surface, nullptr, drawn, nullptr), 0) << SDL_GetError();
    SDL_FreeSurface(drawn);
    SDL_FreeSurface(decoded.surface);
    return out;
}

TEST(PngStream, StripsMatchTheWholePictureStretchedAtEverySize)
{
    struct Case {
        const char* file;
        int width, height;
    };
    // The menu's background as an iPhone draws it, a box at its own size, shrunk and enlarged, a mark shrunk
    // to under a third.
    const Case cases[] = {
        { "images/marhs_bg@2x.png", 640, 1536 }, { "images/box_a@2x.png", 200, 100 },
        { "images/box_a@2x.png", 173, 87 },      { "images/box_a.png", 150, 75 },
        { "images/yes@4x.png", 60, 60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = std::string(NUMBROOK_RESOURCE_DIR) + "/" + c.file;
        bool wholeOpaque = false;
        const std::vector<std::uint8_t> expected = stretched(path, c.width, c.height, wholeOpaque);

        std::vector<std::uint8_t> got(expected.size(), 0);
        int nextRow = 0;
        const StreamedPng streamed = streamPng(path, c.width, c.height, [&](int y, int rows, const void* pixels, int pitch) {
            EXPECT_EQ(y, nextRow);
            EXPECT_EQ(pitch, c.width * 4);
            for (int r = 0; r < rows; ++r)
                std::memcpy(&got[static_cast<std::size_t>(y + r) * c.width * 4],
                            static_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(r) * pitch,
                            static_cast<std::size_t>(c.width) * 4);
            nextRow = y + rows;
            return true;
        });
        ASSERT_EQ(streamed.result, StreamedPng::Result::Done) << streamed.error;
        EXPECT_EQ(nextRow, c.height);
        EXPECT_EQ(streamed.opaque, wholeOpaque);
        int largest = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const int d = std::abs(int(got[i]) - int(expected[i]));
            largest = std::max(largest, d);
            differing += d != 0;
        }
        EXPECT_LE(largest, 1);
        EXPECT_EQ(differing, 0u) << "largest difference " << largest;
    }
}

TEST(PngStream, APartComesOutAsThatPartOfTheWhole)
{
    struct Case {
        const char* file;
        int width, height;
        PngPart part;
    };
    // The band of the menu's background an iPhone shows, a scaled box cut at the sides, a box at its own size
    // cut on every side.
    const Case cases[] = {
        { "images/marhs_bg@2x.png", 640, 1536, { 0, 260, 640, 1136 } },
        { "images/box_a@2x.png", 173, 87, { 20, 10, 100, 40 } },
        { "images/box_a@2x.png", 200, 100, { 1, 33, 198, 66 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = std::string(NUMBROOK_RESOURCE_DIR) + "/" + c.file;
        bool opaque = false;
        const std::vector<std::uint8_t> whole = stretched(path, c.width, c.height, opaque);
        std::size_t differing = 0;
        int nextRow = 0;
        const StreamedPng streamed = streamPng(path, c.width, c.height, c.part, [&](int y, int rows, const void* pixels, int pitch) {
            EXPECT_EQ(y, nextRow);
            EXPECT_EQ(pitch, c.part.width * 4);
            for (int r = 0; r < rows; ++r) {
                const auto* got = static_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(r) * pitch;
                const std::uint8_t* expected = &whole[(static_cast<std::size_t>(c.part.y + y + r) * c.width + c.part.x) * 4];
                differing += std::memcmp(got, expected, static_cast<std::size_t>(c.part.width) * 4) != 0;
            }
            nextRow = y + rows;
            return true;
        });
        ASSERT_EQ(streamed.result, StreamedPng::Result::Done) << streamed.error;
        EXPECT_EQ(nextRow, c.part.height);
        EXPECT_EQ(differing, 0u) << "rows unlike the whole picture's";
    }

    // A part beyond the picture is refused before any row is read.
    int strips = 0;
    const StreamedPng outside = streamPng(std::string(NUMBROOK_RESOURCE_DIR) + "/images/box_a@2x.png", 200, 100,
                                          PngPart { 150, 0, 100, 100 }, [&](int, int, const void*, int) {
        ++strips;
        return true;
    });
    EXPECT_EQ(outside.result, StreamedPng::Result::Failed);
    EXPECT_EQ(strips, 0);
}

TEST(PngStream, AFileThatCannotBeReadFailsAndTakesNoRows)
{
    int strips = 0;
    const StreamedPng missing = streamPng("/nonexistent/picture.png", 10, 10, [&](int, int, const void*, int) {
        ++strips;
        return true;
    });
    EXPECT_EQ(missing.result, StreamedPng::Result::Failed);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_EQ(strips, 0);
}

} // namespace
} // namespace engine
