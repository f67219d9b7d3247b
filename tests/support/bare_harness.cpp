// The bare headless runtime and a PNG pixel reader for render checks.
#include "tests/support/bare_harness.h"

#include "tests/support/test_app.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace testing_support {

namespace {
// Builds an engine harness around an app instance that does nothing, and reads pixels back from
// PNG files. The harness gets its content size, surface and resource folder from the caller, so
// what a test sees comes from the engine and the test's own calls. The pixel readers report
// trouble as non-fatal test failures and then return a fallback, so the calling test goes on
// running.
class NoApp final : public engine::AppInstance {};
} // namespace

std::unique_ptr<engine::Harness> bareHarness(const std::string& device, engine::Size content, engine::Surface surface)
{
    return bareHarness(device, content, NUMBROOK_RESOURCE_DIR, surface);
}

std::unique_ptr<engine::Harness> bareHarness(const std::string& device, engine::Size content,
                                             const std::string& resourceDir, engine::Surface surface)
{
    engine::AppDefinition app;
    app.title = "engine test";
    app.configure = [content](const engine::Device&) { return content; };
    app.launch = [](engine::Runtime&) -> std::unique_ptr<engine::AppInstance> { return std::make_unique<NoApp>(); };
    engine::HarnessOptions options;
    options.surface = surface;
    options.device = profile(device);
    options.resourceDir = resourceDir;
    options.documentsDir = ::testing::TempDir();
    return std::make_unique<engine::Harness>(app, options);
}

engine::Color pngPixel(const std::string& path, int x, int y)
{
    const std::vector<engine::Color> one = pngPixels(path, { { x, y } });
    // An empty list means pngPixels has already recorded the failure; the default colour only
    // gives the caller something to compare.
    return one.empty() ? engine::Color {} : one.front();
}

std::vector<engine::Color> pngPixels(const std::string& path, const std::vector<std::pair<int, int>>& points)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    // The format must be set between the two read calls and before PNG_IMAGE_SIZE, which depends
    // on it. libpng then converts whatever the file holds to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path;
        return {};
    }
    std::vector<engine::Color> colours;
    for (const auto& [x, y] : points) {
        // One point outside drops the whole result, so a returned list matches `points` in length
        // and order.
        if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height)) {
            ADD_FAILURE() << x << "," << y << " is outside " << path;
            return {};
        }
        // Rows are packed without padding: in an image 640 wide, point (3, 2) starts at byte (2 *
        // 640 + 3) * 4 = 5132.
        const png_byte* p = &pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
        colours.push_back(engine::Color::rgb(p[0], p[1], p[2], p[3]));
    }
    return colours;
}

} // namespace testing_support
