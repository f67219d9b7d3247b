// Whole screens drawn on the offscreen software renderer and compared with the reference images beside this
// file, so that a shifted box, a lost mark or a wrong colour shows, where a probe of single pixels would not.
// To make the references anew after an intended change of looks:
//   NUMBROOK_UPDATE_REFERENCES=1 build-test/tests/numbrook_tests --gtest_filter='*Render*'
// A failing check leaves NAME.actual.png and NAME.diff.png in build-test/tests/render/.
#include "tests/support/reference_image.h"
#include "tests/support/test_app.h"

#include "app/screens/scr_exer.h"
#include "engine/ads/house_ads.h"
#include "engine/device/device_profile.h"
#include "engine/display/text.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using testing_support::TestApp;

// The box of a choice letter, "A" to "D".
std::string box(const std::string& letter)
{
    return "images/box_" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])))) +
           ".png";
}

// The answer of the exercise's question `index` (from 0) in its shuffled order.
std::string answerOf(TestApp& app, std::size_t index)
{
    const auto* screen = dynamic_cast<const app::QuizScreen*>(app.runtime().screens().find(app::ScrExer::kName));
    return screen ? std::string(screen->quiz().question(index).answer()) : std::string();
}

void startExercise(TestApp& app)
{
    app.advance(500ms);
    ASSERT_TRUE(app.tapImage("button/btn_exec.png"));
    app.advance(500ms);
}

void answerRightThenWrong(TestApp& app)
{
    startExercise(app);
    ASSERT_TRUE(app.tapImage(box(answerOf(app, 0))));
    ASSERT_TRUE(app.tapText("Next"));
    const std::string right = answerOf(app, 1);
    ASSERT_TRUE(app.tapImage(box(right == "D" ? "A" : "D")));
    ASSERT_TRUE(app.showsText("Answer：" + right));
}

struct Scene {
    const char* name;
    const char* device;
    std::function<void(TestApp&)> play;
};

class RenderTest : public ::testing::TestWithParam<Scene> {};

TEST_P(RenderTest, MatchesItsReference)
{
    const Scene& scene = GetParam();
    testing_support::TestAppOptions options(scene.device);
    // Fixed for every run: the epoch seeds the shuffle, no banner, no question server.
    options.epoch = 1700000000;
    options.ads = engine::houseAds(engine::HouseAdsMode::Fail);
    options.settings.serverUrl = "";
    TestApp app(options);
    scene.play(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const testing_support::TempDir dir;
    const std::string shot = dir.path() + "/" + scene.name + ".png";
    ASSERT_TRUE(app.harness().shot(shot));
    EXPECT_TRUE(testing_support::matchesReference(shot, scene.name));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RenderTest,
    ::testing::Values(
        Scene { "menu", "iphone-640x960", [](TestApp& app) { app.advance(500ms); } },
        Scene { "exercise-tick", "iphone-640x960",
                [](TestApp& app) {
                    startExercise(app);
                    ASSERT_TRUE(app.tapImage(box(answerOf(app, 0))));
                } },
        Scene { "exercise-cross", "iphone-640x960", answerRightThenWrong },
        Scene { "dialog", "iphone-640x960",
                [](TestApp& app) {
                    startExercise(app);
                    for (int i = 0; i < 15; ++i)
                        ASSERT_TRUE(app.tapText("Next"));
                    app.advance(800ms);  // The modal layer's fade.
                    ASSERT_TRUE(app.showsText(" Exercise Complete！ \n\nCorrect：0"));
                } },
        Scene { "test-clock", "iphone-640x960",
                [](TestApp& app) {
                    app.advance(500ms);
                    ASSERT_TRUE(app.tapImage("button/btn_test.png"));
                    app.advance(1400ms);
                    ASSERT_TRUE(app.showsText("09:59"));
                } }),
    [](const ::testing::TestParamInfo<Scene>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// The comparison itself: what it lets pass and what it catches, on a real screen.
TEST(RenderCheck, ToleratesAntialiasingButCatchesAShiftOrAPatch)
{
    testing_support::TestAppOptions options("iphone-640x960");
    options.ads = engine::houseAds(engine::HouseAdsMode::Fail);
    options.settings.serverUrl = "";
    TestApp app(options);
    app.advance(500ms);
    const testing_support::TempDir dir;
    ASSERT_TRUE(app.harness().shot(dir.path() + "/menu.png"));
    const auto shot = testing_support::readPng(dir.path() + "/menu.png");
    ASSERT_TRUE(shot);
    const long pixels = static_cast<long>(shot->width) * shot->height;

    struct Change {
        const char* what;
        std::function<testing_support::RgbaImage(testing_support::RgbaImage)> apply;
        bool passes;
    };
    auto shiftRight = [](testing_support::RgbaImage image, int by) {
        const testing_support::RgbaImage from = image;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.set(x, y, from.at(std::max(0, x - by), y));
        return image;
    };
    auto patch = [](testing_support::RgbaImage image, int side) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.set(300 + x, 400 + y, engine::Color::rgb(255, 0, 255));
        return image;
    };
    const std::vector<Change> changes = {
        { "unchanged", [](testing_support::RgbaImage i) { return i; }, true },
        { "every channel a little off",
          [](testing_support::RgbaImage i) {
              for (auto& byte : i.pixels)
                  byte = static_cast<std::uint8_t>(byte > 128 ? byte - 10 : byte + 10);
              return i;
          },
          true },
        { "a few stray pixels", [&](testing_support::RgbaImage i) { return patch(i, 5); }, true },
        { "everything one pixel to the right", [&](testing_support::RgbaImage i) { return shiftRight(i, 1); }, false },
        { "a small patch of a wrong colour", [&](testing_support::RgbaImage i) { return patch(i, 12); }, false },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const auto d = testing_support::compareImages(c.apply(*shot), *shot, testing_support::kChannelTolerance);
        EXPECT_EQ(testing_support::withinTolerance(d, pixels), c.passes) << d.differing << " pixels differ";
    }
    testing_support::RgbaImage smaller = *shot;
    smaller.height -= 1;
    smaller.pixels.resize(smaller.pixels.size() - static_cast<std::size_t>(smaller.width) * 4);
    EXPECT_FALSE(testing_support::withinTolerance(testing_support::compareImages(smaller, *shot, 16), pixels));
}

// The menu's title is set on plain sky on every device: none of the background picture's numbers and shapes
// (pink, orange, yellow: warm colours the sky, the title and their edges never have) lies under its lines.
TEST(MenuRender, TheTitleLiesOnPlainSkyOnEveryDevice)
{
    const std::string title = "Numbrook Practice Questions and Test";
    for (const engine::DeviceProfile& device : engine::deviceProfiles()) {
        SCOPED_TRACE(device.name);
        testing_support::TestAppOptions options(device.name);
        options.ads = engine::houseAds(engine::HouseAdsMode::Fail);
        options.settings.serverUrl = "";
        TestApp app(options);
        app.advance(500ms);
        const engine::Text* text = nullptr;
        app.runtime().stage().forEachShown([&](const engine::DisplayObject& o, engine::Layer, double) {
            if (o.kind() == engine::Kind::Text && static_cast<const engine::Text&>(o).text() == title)
                text = static_cast<const engine::Text*>(&o);
        });
        const auto box = app.harness().findText(title);
        ASSERT_TRUE(text && box);
        const testing_support::TempDir dir;
        ASSERT_TRUE(app.harness().shot(dir.path() + "/menu.png"));
        const auto shot = testing_support::readPng(dir.path() + "/menu.png");
        ASSERT_TRUE(shot);
        // Each line, centred in the title's box, as high as the line skip.
        const engine::PixelRect area = app.runtime().content().toPixels(*box);
        const engine::TextLayout& layout = text->layout();
        int warm = 0;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const double width = layout.lines[i].width;
            const int left = std::max(0, static_cast<int>(area.x + (area.width - width) / 2));
            const int right = std::min(shot->width, static_cast<int>(area.x + (area.width + width) / 2));
            const int top = std::max(0, static_cast<int>(area.y) + static_cast<int>(i) * layout.lineSkip);
            const int bottom = std::min(shot->height, top + layout.lineSkip);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const engine::Color c = shot->at(x, y);
                    warm += c.r > c.g + 40 && c.r > c.b + 40;
                }
        }
        EXPECT_EQ(warm, 0);
    }
}
} // namespace
