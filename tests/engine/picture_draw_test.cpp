// Pictures on the SDL software renderer: decoded in the right byte order, copied whole where they are
// opaque and shown whole, blended where they are faded, and scaled to the size they are drawn at.
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/display/image.h"
#include "engine/host/runtime.h"
#include "tests/support/bare_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using engine::Color;

// The menu background's @2x file: opaque, 720 x 1540, shown on a two-pixels-a-unit screen.
const std::string kPicture = "images/marhs_bg.png";
const std::string kPictureFile = std::string(NUMBROOK_RESOURCE_DIR) + "/images/marhs_bg@2x.png";

struct Drawn {
    std::string name;
    double alpha;
    double width, height;  // Content units; the file is 360 x 770 of them.
    int x, y;              // A screen pixel inside the picture.
    int fileX, fileY;      // The file's pixel that lands there.
};

TEST(PictureDraw, OpaqueFadedAndScaledPicturesShowTheirPixels)
{
    const std::vector<Drawn> cases = {
        { "whole, at its own size", 1.0, 360, 770, 101, 333, 101, 333 },
        { "faded to a half over white", 0.5, 360, 770, 101, 333, 101, 333 },
        // Half as wide and high: the screen's pixel (50, 100) shows the file's (100, 200), give or take the filter.
        { "scaled to half its size", 1.0, 180, 385, 50, 100, 100, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto harness = testing_support::bareHarness("iphone-640x960", { 320, 480 });
        engine::Runtime& rt = harness->runtime();
        rt.setStatusBar(engine::StatusBar::Hidden);
        rt.stage().setBackground(Color::rgb(255, 255, 255));
        auto picture = rt.display().newImage(kPicture, c.width, c.height);
        picture->setAnchor(0, 0);
        picture->setPosition(0, 0);
        picture->setAlpha(c.alpha);
        rt.stage().layer(engine::Layer::Screens).insert(picture);
        const std::string shot = ::testing::TempDir() + "/picture-draw.png";
        ASSERT_TRUE(harness->shot(shot));
        const Color seen = testing_support::pngPixel(shot, c.x, c.y);
        const Color file = testing_support::pngPixel(kPictureFile, c.fileX, c.fileY);
        auto expected = [&](int channel) { return static_cast<int>(channel * c.alpha + 255 * (1 - c.alpha)); };
        const int tolerance = c.width == 360 ? 2 : 6;
        EXPECT_NEAR(seen.r, expected(file.r), tolerance);
        EXPECT_NEAR(seen.g, expected(file.g), tolerance);
        EXPECT_NEAR(seen.b, expected(file.b), tolerance);
    }
}

TEST(PictureDraw, APictureReachingPastTheScreenKeepsWhatIsShownAndIsReadWholeOnceItMoves)
{
    auto harness = testing_support::bareHarness("iphone-640x960", { 320, 480 });
    engine::Runtime& rt = harness->runtime();
    rt.setStatusBar(engine::StatusBar::Hidden);
    rt.stage().setBackground(Color::rgb(255, 255, 255));
    // At its own size, 720 x 1540 pixels, from 200 pixels above the 640 x 960 screen.
    auto picture = rt.display().newImage(kPicture, 360, 770);
    picture->setAnchor(0, 0);
    picture->setPosition(0, -100);
    rt.stage().layer(engine::Layer::Screens).insert(picture);
    const std::string shot = ::testing::TempDir() + "/picture-part.png";
    auto expectShows = [&](int x, int y, int fileX, int fileY) {
        SCOPED_TRACE("screen " + std::to_string(x) + "," + std::to_string(y));
        const Color seen = testing_support::pngPixel(shot, x, y);
        const Color file = testing_support::pngPixel(kPictureFile, fileX, fileY);
        EXPECT_NEAR(seen.r, file.r, 2);
        EXPECT_NEAR(seen.g, file.g, 2);
        EXPECT_NEAR(seen.b, file.b, 2);
    };

    ASSERT_TRUE(harness->shot(shot));
    EXPECT_EQ(rt.backend().textureMemoryUsed(), 640L * 960 * 4) << "only the part on the screen is kept";
    expectShows(101, 0, 101, 200);
    expectShows(639, 959, 639, 1159);

    // Moved down, it shows rows the first texture did not hold.
    picture->setPosition(0, 0);
    ASSERT_TRUE(harness->shot(shot));
    expectShows(101, 50, 101, 50);
    expectShows(639, 959, 639, 959);
    EXPECT_EQ(rt.backend().textureMemoryUsed(), 720L * 1540 * 4) << "read whole, the part let go";
}

} // namespace

// Where the renderer makes pictures a few per pass (the browser build), a frame is drawn only once every
// picture it shows is made, and not before: the last frame stays on the screen meanwhile.
TEST(PictureDraw, AFrameWaitsForThePicturesItShows)
{
    auto harness = testing_support::bareHarness("iphone-640x960", { 320, 480 });
    engine::Runtime& rt = harness->runtime();
    auto* renderer = dynamic_cast<engine::SdlRenderer*>(&rt.backend().renderer());
    ASSERT_NE(renderer, nullptr);
    // Less than either picture takes: each pass makes one.
    renderer->setPictureBudget(std::chrono::milliseconds(1));
    int presented = 0;
    rt.setOnPresent([&presented] { ++presented; });
    rt.setStatusBar(engine::StatusBar::Hidden);
    for (const double width : { 360.0, 180.0 }) {
        auto picture = rt.display().newImage(kPicture, width, width * 770 / 360);
        picture->setAnchor(0, 0);
        rt.stage().layer(engine::Layer::Screens).insert(picture);
    }
    rt.runOnce();
    EXPECT_EQ(presented, 0) << "a frame was shown with a picture still missing";
    EXPECT_TRUE(rt.stage().needsRedraw());
    rt.runOnce();
    EXPECT_EQ(presented, 1);
    // Both, at two pixels a unit: the larger for what the 640 x 960 screen shows of it, the smaller whole.
    EXPECT_EQ(renderer->textureBytes(), 640L * 960 * 4 + 360L * 770 * 4);
    // Made once: later frames draw at once.
    rt.stage().markDirty();
    rt.runOnce();
    EXPECT_EQ(presented, 2);
}
