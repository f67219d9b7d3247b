// The desktop window's title names the app and the device it simulates.
#include "engine/device/device_profile.h"
#include "engine/host/window_host.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(WindowHost, TheTitleNamesTheAppAndTheSimulatedDevice)
{
    struct Case {
        const char* device;
        const char* title;
    };
    const Case cases[] = {
        { "iphone-640x1136", "Numbrook — iPhone 640x1136" },
        { "iphone-640x960", "Numbrook — iPhone 640x960" },
        { "ipad-1536x2048", "Numbrook — iPad 1536x2048" },
        { "android-1080x1920", "Numbrook — Nexus 5 1080x1920" },
    };
    AppDefinition app;
    app.title = "Numbrook";
    for (const Case& c : cases) {
        const auto profile = findDeviceProfile(c.device);
        ASSERT_TRUE(profile) << c.device;
        EXPECT_EQ(windowTitle(app, *profile), c.title);
    }
    // A device given its own screen on the command line is named with it.
    DeviceProfile custom = *findDeviceProfile("android-800x1280");
    custom.screenWidth = 720;
    custom.screenHeight = 1280;
    EXPECT_EQ(windowTitle(app, custom), "Numbrook — Nexus 7 720x1280");
}

} // namespace
} // namespace engine
