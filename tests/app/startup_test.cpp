// Start-up on each simulated device: the application-wide values, the shared context and the question file.
#include "engine/host/runtime.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <fstream>

namespace app {
namespace {

using testing_support::TestApp;

TEST(StartUp, SetsTheValuesEveryScreenTakesForGranted)
{
    struct Case {
        const char* device;
        double W, H;
        bool tablet;
        const char* font;
        const char* fontBold;
    };
    // isTablet is true for the longer iPhone and for Android too; of these devices 640x960 alone
    // has it false, and with it the full GUIScale of 1.0. W and H are content units, not pixels:
    // 800x1280 becomes 320 by 512.
    const Case cases[] = {
        { "iphone-640x960", 320, 480, false, "HelveticaNeue-Light", "HelveticaNeue" },
        { "iphone-640x1136", 320, 568, true, "HelveticaNeue-Light", "HelveticaNeue" },
        { "ipad-768x1024", 360, 480, true, "HelveticaNeue-Light", "HelveticaNeue" },
        { "ipad-1536x2048", 360, 480, true, "HelveticaNeue-Light", "HelveticaNeue" },
        { "android-1080x1920", 320, 570, true, "Droid Sans", "Droid Sans Bold" },
        { "android-800x1280", 320, 512, true, "Droid Sans", "Droid Sans Bold" },
    };
    for (const Case& c : cases) {
        TestApp t({ c.device });
        const Globals& g = t.main().globals();
        EXPECT_EQ(g.W, c.W) << c.device;
        EXPECT_EQ(g.H, c.H) << c.device;
        EXPECT_EQ(g.isTablet, c.tablet) << c.device;
        EXPECT_EQ(g.GUIScale, c.tablet ? 0.7 : 1.0) << c.device;
        EXPECT_EQ(g.theme, "theme_5");
        EXPECT_EQ(t.main().myApp().font, c.font) << c.device;
        EXPECT_EQ(t.main().myApp().fontBold, c.fontBold) << c.device;
        EXPECT_EQ(t.runtime().device().statusBar(), engine::StatusBar::Hidden);
    }
}

TEST(StartUp, WritesTheEmptyQuestionListToTheConsole)
{
    TestApp t;
    // This must be the first line on the console, so nothing may be written before the list is
    // reported.
    EXPECT_EQ(t.console().front(), "myApp.math_query_list:\t0");
    EXPECT_TRUE(t.main().myApp().math_query_list != nullptr);
    EXPECT_TRUE(t.main().myApp().math_query_list->empty());
}

TEST(StartUp, AFirstLaunchSeedsTheWorkingCopyAndASecondLeavesAChangedOneAlone)
{
    testing_support::TempDir docs;
    const std::string working = docs.path() + "/p1maths.json";
    const std::string shipped = testing_support::readWhole(std::string(NUMBROOK_RESOURCE_DIR) + "/p1maths.json");
    { TestApp first({ "android-800x1280", docs.path() }); }
    // The braces around each TestApp end that launch before the file is read, and the shared
    // directory carries the working copy to the next.
    EXPECT_EQ(testing_support::readWhole(working), shipped);
    const std::string changed = R"([{"question_en":"1 + 1?","answer":"A","choicea":2,"choiceb":3,"choicec":4,"choiced":5}])";
    // The stream closes with this statement, so the change is on disk before the second launch
    // looks for it.
    std::ofstream(working, std::ios::trunc) << changed;
    { TestApp second({ "android-800x1280", docs.path() }); }
    EXPECT_EQ(testing_support::readWhole(working), changed);
}

TEST(StartUp, TheModelAndScreenOverridesChooseTheRules)
{
    // An "iP" model that is not an iPad, on a screen of exactly 960 pixels: rule 3.
    testing_support::TempDir docs;
    engine::HarnessOptions options;
    options.device = testing_support::profile("android-800x1280");
    options.resourceDir = NUMBROOK_RESOURCE_DIR;
    options.documentsDir = docs.path();
    options.echo = engine::Echo::Off;
    // The rest of the profile stays that of an Android device, so the size checked below comes
    // from the model and screen set here.
    options.device.model = "iPod touch";
    options.device.screenWidth = 640;
    options.device.screenHeight = 960;
    Settings offline;
    // The server named here is on the machine itself, so the test does not lean on the network.
    offline.serverUrl = "http://127.0.0.1:1";
    engine::Harness h(definition(offline), options);
    // 640x960 pixels give 320 by 480, the same as the iphone-640x960 profile in the table above.
    EXPECT_EQ(h.runtime().content().width(), 320);
    EXPECT_EQ(h.runtime().content().height(), 480);
}

} // namespace
} // namespace app
