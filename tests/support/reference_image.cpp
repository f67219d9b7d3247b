// PNG reading and writing through libpng's simple interface, and the comparison the render tests use.
#include "tests/support/reference_image.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace testing_support {

// Loads, saves and compares pictures as packed RGBA bytes, and decides whether a screenshot still
// matches its stored reference. matchesReference drives the rest: it reads the shot, then either
// copies it over the reference or reads the reference and passes both to compareImages.
// withinTolerance judges the resulting count, and a mismatch is written out as pictures for a
// person to look at. The pixel accessors do no range check, so x and y must lie inside the image.
engine::Color RgbaImage::at(int x, int y) const
{
    // Rows follow each other without padding: in an image 100 wide, pixel (3, 2) starts at byte (2
    // * 100 + 3) * 4 = 812.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    return engine::Color::rgb(p[0], p[1], p[2], p[3]);
}

void RgbaImage::set(int x, int y, engine::Color c)
{
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::optional<RgbaImage> readPng(const std::string& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Must be set before the size is computed and the read finished: PNG_IMAGE_SIZE depends on it,
    // and libpng converts whatever the file holds to these four channels.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which at and set rely on.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

bool writePng(const std::string& path, const RgbaImage& image)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // libpng returns 0 on failure. The first 0 says that no conversion to 8 bits is wanted, the
    // second that rows are packed.
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

ImageDifference compareImages(const RgbaImage& actual, const RgbaImage& reference, int tolerance)
{
    ImageDifference d;
    d.sameSize = actual.width == reference.width && actual.height == reference.height;
    // Pictures of different sizes are not compared by pixel; the map stays empty and the counts
    // stay 0.
    if (!d.sameSize)
        return d;
    // The copy gives the map its size; the loop then overwrites all its pixels.
    d.map = reference;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const engine::Color a = actual.at(x, y), r = reference.at(x, y);
            const int worst = std::max({ std::abs(a.r - r.r), std::abs(a.g - r.g), std::abs(a.b - r.b),
                                         std::abs(a.a - r.a) });
            // Taken over all pixels, including those within the tolerance.
            d.worst = std::max(d.worst, worst);
            // A difference equal to the tolerance still passes: at 16, a channel off by 16 is
            // accepted and one off by 17 is not.
            if (worst > tolerance) {
                ++d.differing;
                d.map.set(x, y, engine::Color::rgb(255, 0, 0));
            } else {
                // Faded, so that the red stands out over a recognisable picture.
                const int grey = (r.r + r.g + r.b) / 3;
                // Maps 0..255 to 192..255, so the sum fits a byte: grey 100 becomes 192 + 25 =
                // 217.
                const auto light = static_cast<std::uint8_t>(192 + grey / 4);
                d.map.set(x, y, engine::Color::rgb(light, light, light));
            }
        }
    }
    return d;
}

bool withinTolerance(const ImageDifference& d, long pixelCount)
{
    // The size check is needed because a size mismatch leaves differing at 0. The division rounds
    // down: 640x1136 is 727040 pixels and allows 72 strays, while a picture under 10000 pixels
    // allows none.
    return d.sameSize && d.differing <= pixelCount / kPixelsPerStray;
}

::testing::AssertionResult matchesReference(const std::string& shot, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path reference = fs::path(NUMBROOK_SOURCE_DIR) / "tests" / "render" / (name + ".png");
    const auto actual = readPng(shot);
    if (!actual)
        return ::testing::AssertionFailure() << "cannot read the shot " << shot;
    const char* update = std::getenv("NUMBROOK_UPDATE_REFERENCES");
    // An empty value or "0" counts as off. The shot was decoded above, so an unreadable file does
    // not replace a reference. In this mode nothing is compared and the check passes.
    if (update && *update && std::string(update) != "0") {
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess() << "wrote " << reference.string();
    }
    const auto expected = readPng(reference.string());
    if (!expected)
        return ::testing::AssertionFailure() << "no reference " << reference.string()
                                             << "; make it with NUMBROOK_UPDATE_REFERENCES=1";
    const ImageDifference d = compareImages(*actual, *expected, kChannelTolerance);
    const long pixels = static_cast<long>(expected->width) * expected->height;
    if (withinTolerance(d, pixels))
        return ::testing::AssertionSuccess();

    const fs::path out = fs::path(NUMBROOK_RENDER_OUT);
    fs::create_directories(out);
    const fs::path actualOut = out / (name + ".actual.png");
    const fs::path diffOut = out / (name + ".diff.png");
    writePng(actualOut.string(), *actual);
    // Without equal sizes there is no map to write, and the message below gives the two sizes
    // instead.
    if (d.sameSize)
        writePng(diffOut.string(), d.map);
    auto failure = ::testing::AssertionFailure();
    if (!d.sameSize)
        failure << name << " is " << actual->width << "x" << actual->height << ", its reference " << expected->width
                << "x" << expected->height;
    else
        failure << name << ": " << d.differing << " pixels differ by more than " << kChannelTolerance
                << " (at most " << pixels / kPixelsPerStray << " may), the worst by " << d.worst << "; see "
                << diffOut.string();
    return failure << "; the shot is " << actualOut.string();
}

} // namespace testing_support
