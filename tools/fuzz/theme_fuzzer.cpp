// libFuzzer target: feeds arbitrary theme descriptions to the theme reader, and draws a dialog window in every
// theme it accepts. Stops on a crash, on a refusal without a reason, and on an accepted theme with a size out
// of its range or an icon that names no file.
#include "engine/device/device_profile.h"
#include "engine/display/stage.h"
#include "engine/gui/theme.h"
#include "engine/gui/window_builder.h"
#include "engine/host/harness.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string kFolder = "themes/theme_5/";

class NoApp final : public engine::AppInstance {};

// One headless launch over the built resources, where the shipped theme's icons are.
engine::Harness& harness()
{
    static engine::Harness* h = [] {
        engine::AppDefinition app;
        app.title = "theme fuzzer";
        app.configure = [](const engine::Device&) { return engine::Size { 320, 568 }; };
        app.launch = [](engine::Runtime&) -> std::unique_ptr<engine::AppInstance> { return std::make_unique<NoApp>(); };
        engine::HarnessOptions options;
        options.device = engine::deviceProfiles().front();
        options.resourceDir = NUMBROOK_RESOURCE_DIR;
        options.documentsDir = std::filesystem::temp_directory_path().string();
        return new engine::Harness(app, options);
    }();
    return *h;
}

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "theme fuzzer: %s\n", why);
    std::abort();
}

void checkSizes(const engine::ThemeMetrics& m)
{
    for (double size : { m.margin, m.cornerRadius, m.strokeWidth, m.shadowOffset, m.titleBarHeight, m.titleBarRadius,
                         m.titleSize, m.messageSize, m.buttonGap, m.buttonHeight, m.buttonRadius, m.buttonTextSize,
                         m.iconSize, m.iconGap })
        if (!std::isfinite(size) || size < 0 || size > 128)
            fail("an accepted theme has a size out of range");
    for (double text : { m.titleSize, m.messageSize, m.buttonTextSize })
        if (text < 4 || text > 96)
            fail("an accepted theme has a text size out of range");
}

void drawWindow(engine::Harness& h, const engine::Theme& theme, double scale)
{
    engine::WindowSpec contents;
    contents.name = "WIN_FUZZ";
    contents.title = "Numbrook Practice";
    contents.titleIcon = 14;
    contents.message = " Exercise Complete！ \n\nCorrect：3";
    contents.buttons = { { 15, "Okay" } };
    const engine::WindowBuilder builder(h.runtime().display(), theme, scale, 208);
    engine::GroupPtr window = builder.build(contents, {});
    const engine::Bounds box = window->localBounds();
    if (!std::isfinite(box.height) || box.height > 4096)
        fail("an accepted theme builds a window taller than any screen");
    window->setPosition(160, 284);
    h.runtime().stage().layer(engine::Layer::Dialog).insert(window);
    h.runtime().drawFrame();
    window->removeSelf();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::Harness& h = harness();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // Its own lookups, so that the icon names tried do not pile up in the launch's cache.
    const engine::ImageFiles images(h.runtime().storage(), h.runtime().content());
    const auto theme = engine::Theme::parse(text, images, kFolder, kFolder + "theme.json", error);
    if (!theme) {
        if (error.empty())
            fail("a refused theme gives no reason");
        return 0;
    }
    if (!error.empty())
        fail("an accepted theme comes with an error");
    checkSizes(theme->metrics());
    if (theme->iconCount() > 256)
        fail("an accepted theme has more icons than allowed");
    for (std::size_t i = 1; i <= theme->iconCount(); ++i) {
        const std::string file = theme->iconFile(static_cast<int>(i));
        if (file.rfind(kFolder, 0) != 0 || !images.resolve(file))
            fail("an accepted icon names no file in the resources");
    }
    drawWindow(h, *theme, 1);
    drawWindow(h, *theme, 0.7);
    return 0;
}
