// The browser's device: which model and platform a user agent stands for, and the screen in pixels.
#include "app/config.h"
#include "engine/device/browser_device.h"

#include <gtest/gtest.h>

namespace {

const char* const kIPhone = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 "
                            "(KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1";
const char* const kIPadOld = "Mozilla/5.0 (iPad; CPU OS 12_5_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                             "Version/12.1.2 Mobile/15E148 Safari/604.1";
// Two rows share this string: with 5 touch points it must come out as an iPad, with 0 as a
// desktop. The touch count alone separates the two, so the user agent is not enough to tell them
// apart.
const char* const kMac = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                         "Version/17.4 Safari/605.1.15";
const char* const kPixel = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/124.0.0.0 Mobile Safari/537.36";
// The model ends where " Build/" begins, so the expected name is SM-G960F without the build number
// after it.
const char* const kSamsungBuild = "Mozilla/5.0 (Linux; Android 9; SM-G960F Build/PPR1.180610.011; wv) AppleWebKit/537.36 "
                                  "(KHTML, like Gecko) Version/4.0 Chrome/74.0 Mobile Safari/537.36";
// The K stands where a model name would be. It must not be taken for one: the expected model is
// the plain "Android".
const char* const kReduced = "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/124.0.0.0 Mobile Safari/537.36";
// This form has no model at all, only Mobile or Tablet after the version, so both Firefox strings
// fall back to the model "Android".
const char* const kFirefoxPhone = "Mozilla/5.0 (Android 14; Mobile; rv:140.0) Gecko/140.0 Firefox/140.0";
const char* const kFirefoxTablet = "Mozilla/5.0 (Android 14; Tablet; rv:140.0) Gecko/140.0 Firefox/140.0";
const char* const kDesktop = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/124.0.0.0 Safari/537.36";

TEST(BrowserDevice, TheUserAgentNamesModelAndPlatformAndTheViewportGivesTheScreen)
{
    // The facts are listed as user agent, viewport width and height, pixel ratio, touch points and
    // language tag. The width and height after the version are the expected screen in device
    // pixels, and content is the size the app then picks for it.
    struct Case {
        const char* what;
        engine::BrowserFacts facts;
        std::string model;
        std::string platform;
        std::string version;
        int width;
        int height;
        engine::Size content;
    };
    // Screen sides are the viewport times the pixel ratio, rounded to the nearest pixel: 412 x
    // 2.625 = 1081.5 gives 1082, and 915 x 2.625 = 2401.875 gives 2402. Cutting the fraction off
    // would give 1081 and 2401.
    const Case cases[] = {
        { "iPhone at 3x", { kIPhone, 390, 844, 3, 5, "en-US" }, "iPhone", "iOS", "17.4", 1170, 2532, { 320, 568 } },
        { "small iPhone at 2x", { kIPhone, 320, 480, 2, 5, "en-US" }, "iPhone", "iOS", "17.4", 640, 960, { 320, 480 } },
        { "iPad that says so", { kIPadOld, 768, 1024, 2, 5, "en" }, "iPad", "iOS", "12.5.7", 1536, 2048, { 360, 480 } },
        { "iPad that says Mac", { kMac, 820, 1180, 2, 5, "en-GB" }, "iPad", "iOS", "", 1640, 2360, { 360, 480 } },
        { "Mac with no touch screen", { kMac, 1440, 900, 2, 0, "en" }, "Desktop", "Web", "", 2880, 1800, { 320, 512 } },
        { "Android phone", { kPixel, 412, 915, 2.625, 5, "de-DE" }, "Pixel 8", "Android", "14", 1082, 2402, { 320, 570 } },
        { "Android web view with a build", { kSamsungBuild, 360, 740, 3, 5, "" }, "SM-G960F", "Android", "9", 1080, 2220, { 320, 570 } },
        { "Android with no model", { kReduced, 800, 1280, 1, 5, "" }, "Android", "Android", "10", 800, 1280, { 320, 512 } },
        { "Firefox on an Android phone", { kFirefoxPhone, 412, 915, 2.625, 5, "en" }, "Android", "Android", "14", 1082, 2402, { 320, 570 } },
        { "Firefox on an Android tablet", { kFirefoxTablet, 800, 1280, 2, 5, "en" }, "Android", "Android", "14", 1600, 2560, { 320, 512 } },
        { "desktop", { kDesktop, 1280, 720, 1, 0, "en-US" }, "Desktop", "Web", "", 1280, 720, { 320, 570 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::DeviceProfile p = engine::browserDeviceProfile(c.facts);
        EXPECT_EQ(p.model, c.model);
        EXPECT_EQ(p.platform, c.platform);
        // An absent version and an empty one both compare equal to "", so the rows with no version
        // accept either.
        EXPECT_EQ(p.info[static_cast<std::size_t>(engine::InfoItem::PlatformVersion)].value_or(""), c.version);
        EXPECT_EQ(p.screenWidth, c.width);
        EXPECT_EQ(p.screenHeight, c.height);
        // Fed from the profile's own model and screen, so a wrong model or size shows up here too.
        // The two iPhone rows differ only in viewport and ratio, yet get contents 568 and 480
        // high.
        const engine::Size content = app::contentSizeFor(p.model, p.screenWidth, p.screenHeight);
        EXPECT_EQ(content.width, c.content.width);
        EXPECT_EQ(content.height, c.content.height);
    }
}

TEST(BrowserDevice, TheLanguageTagGivesTheLocale)
{
    engine::BrowserFacts facts { kIPhone, 390, 844, 3, 5, "en-GB" };
    engine::DeviceProfile p = engine::browserDeviceProfile(facts);
    EXPECT_EQ(p.localeLanguage, "en");
    EXPECT_EQ(p.localeCountry, "GB");
    EXPECT_EQ(p.localeIdentifier, "en_GB");
    // Only the language changes from here on. A tag with no region must leave the country unset,
    // not empty, and an empty tag must leave the language unset as well.
    facts.language = "fr";
    p = engine::browserDeviceProfile(facts);
    EXPECT_EQ(p.localeLanguage, "fr");
    EXPECT_FALSE(p.localeCountry.has_value());
    facts.language = "";
    p = engine::browserDeviceProfile(facts);
    EXPECT_FALSE(p.localeLanguage.has_value());
}

TEST(BrowserDevice, AScreenIsNeverEmpty)
{
    // Viewport and pixel ratio are all zero, so the plain product would be 0 x 0; each side has to
    // be raised to at least one pixel.
    const engine::DeviceProfile p = engine::browserDeviceProfile({ kDesktop, 0, 0, 0, 0, "" });
    EXPECT_GE(p.screenWidth, 1);
    EXPECT_GE(p.screenHeight, 1);
}

} // namespace
