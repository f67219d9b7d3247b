// Letterboxing and image variants.
#include "engine/display/content_area.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ContentArea, ScalesByTheLargestFactorThatFitsAndCentres)
{
    // w and h are the screen in pixels, cw and ch the content in its own units. The origin is the
    // visible area's top left corner in content units, so it is zero or negative.
    struct Case {
        int w, h;
        double cw, ch;
        double scale, originX, originY;
    };
    // The smaller of the two side ratios wins. For 1080x1920 and 320x570 they are 3.375 and about
    // 3.368, so the height decides; 320.625 units are then visible across, and the spare 0.625 is
    // halved into an origin x of -0.3125.
    const Case cases[] = {
        { 640, 960, 320, 480, 2.0, 0, 0 },
        { 768, 1024, 360, 480, 768.0 / 360, 0, -(1024 - 480 * 768.0 / 360) / 2 / (768.0 / 360) },
        { 1080, 1920, 320, 570, 1920.0 / 570, -(1080 - 320 * 1920.0 / 570) / 2 / (1920.0 / 570), 0 },
        { 800, 1280, 320, 512, 2.5, 0, 0 },
    };
    for (const Case& c : cases) {
        ContentArea area(c.w, c.h, c.cw, c.ch);
        EXPECT_DOUBLE_EQ(area.pixelsPerUnit(), c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(area.origin().x, c.originX, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(area.origin().y, c.originY, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(area.visibleSize().width * area.pixelsPerUnit(), c.w, 1e-9);
        EXPECT_NEAR(area.visibleSize().height * area.pixelsPerUnit(), c.h, 1e-9);
        const PixelRect p = area.toPixels({ 0, 0, c.cw, c.ch });
        // The left margin counted twice plus the content's width equals the screen only if both
        // margins are the same.
        EXPECT_NEAR(p.x * 2 + p.width, c.w, 1e-9) << "centred across";
        EXPECT_NEAR(p.y * 2 + p.height, c.h, 1e-9) << "centred down";
    }
}

TEST(ContentArea, PicksTheVariantForThePixelDensityAndFallsBackToSmallerOnes)
{
    // The screen is always twice as high as wide, like the content, so both ratios agree. Density
    // 1.49 keeps the plain file, 1.5 already asks for @2x first and 3 for @4x; the smaller files
    // follow in falling order.
    struct Case {
        int w;
        std::vector<std::string> expected;
    };
    // Content 100 units wide: the screen width is the pixel density times 100.
    const Case cases[] = {
        { 120, { "images/yes.png" } },
        { 149, { "images/yes.png" } },
        { 150, { "images/yes@2x.png", "images/yes.png" } },
        { 200, { "images/yes@2x.png", "images/yes.png" } },
        { 300, { "images/yes@4x.png", "images/yes@2x.png", "images/yes.png" } },
        { 350, { "images/yes@4x.png", "images/yes@2x.png", "images/yes.png" } },
    };
    for (const Case& c : cases) {
        ContentArea area(c.w, c.w * 2, 100, 200);
        EXPECT_EQ(area.variantCandidates("images/yes.png"), c.expected) << c.w;
    }
}

} // namespace
} // namespace engine
