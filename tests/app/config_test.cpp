// The display configuration's five rules, in order and strict, and the tablet test.
#include "app/config.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(Config, TheFirstMatchingRuleChoosesTheContentArea)
{
    struct Case {
        const char* model;
        int w, h;
        double cw, ch;
    };
    // Rows sit on both sides of each limit: 960 and 961 for the iPhone, 860/500 = 1.72 and 861/500
    // = 1.722 for the ratio. The 640x1136 iPad has ratio 1.775, yet its model decides first;
    // "ipad" matches no model and falls to its ratio, 1.33, giving 512.
    const Case cases[] = {
        { "iPad", 768, 1024, 360, 480 },
        { "iPad Pro", 2048, 2732, 360, 480 },
        { "iPad", 640, 1136, 360, 480 },    // Any iPad, whatever its screen.
        { "iPhone", 640, 960, 320, 480 },   // 960 is not more than 960.
        { "iPhone", 640, 961, 320, 568 },
        { "iPhone", 640, 1136, 320, 568 },
        { "iPod touch", 640, 1136, 320, 568 },
        { "iPhone", 1136, 640, 320, 568 },  // The longer side is the height.
        { "Nexus 5", 1080, 1920, 320, 570 },
        { "Nexus 7", 800, 1280, 320, 512 },
        { "Pixel", 500, 860, 320, 512 },    // Exactly 1.72.
        { "Pixel", 500, 861, 320, 570 },
        { "ipad", 768, 1024, 320, 512 },    // Case counts.
    };
    for (const Case& c : cases) {
        const engine::Size s = contentSizeFor(c.model, c.w, c.h);
        // Exact comparison of doubles holds here because the expected sizes are whole numbers.
        EXPECT_EQ(s.width, c.cw) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.ch) << c.model << " " << c.w << "x" << c.h;
    }
}

TEST(Config, AScreenWithTenTwentyFourPixelsOrMoreOnEitherSideIsATablet)
{
    struct Case {
        const char* model;
        int w, h;
        bool tablet;
    };
    // 1023 and 1024 mark the limit, and the last row reaches it by width alone. Pixels decide, not
    // the device: the 640x1136 iPhone counts as a tablet.
    const Case cases[] = {
        { "iPad", 768, 1024, true },     { "iPhone", 640, 960, false }, { "iPhone", 640, 1136, true },
        { "Nexus 5", 1080, 1920, true }, { "Pixel", 600, 1023, false }, { "Pixel", 1024, 1023, true },
    };
    for (const Case& c : cases) {
        // The content size is needed only to build the ContentArea; the expected answer follows
        // from the screen's pixels.
        const engine::Size s = contentSizeFor(c.model, c.w, c.h);
        EXPECT_EQ(isTabletScreen(engine::ContentArea(c.w, c.h, s.width, s.height)), c.tablet) << c.w << "x" << c.h;
    }
}

} // namespace
} // namespace app
