// Runs an app in a desktop window on the real clock until the window closes.
#pragma once

#include "engine/host/app.h"
#include "engine/core/console.h"
#include "engine/host/runtime.h"

#include <functional>
#include <string>

namespace engine {

struct WindowOptions {
    DeviceProfile device;
    std::string resourceDir;
    std::string documentsDir;
    // Runs once right after the app's start-up.
    std::function<void(AppInstance&)> afterLaunch;
    // Runs on the event thread after each presented frame, with the launch (a benchmark times frames with it).
    std::function<void(Runtime&)> afterPresent;
    // The ad network; none given: the house network, live.
    AdSdkFactory ads;
    // Empty: the real HTTP client.
    HttpClientFactory makeHttp;
};

// The window's title: the app and the device it simulates, "Numbrook — iPhone 640x1136".
std::string windowTitle(const AppDefinition& app, const DeviceProfile& device);

// Throws std::runtime_error when no window can be opened.
void runInWindow(const AppDefinition& app, const WindowOptions& options);

} // namespace engine
