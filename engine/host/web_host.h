// Runs an app in a browser page: one pass per animation frame while something changes, asleep while
// nothing does, so an idle page draws nothing and costs no CPU.
#pragma once

#include "engine/ads/ad_sdk.h"
#include "engine/device/device_profile.h"
#include "engine/host/app.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct PageOptions {
    DeviceProfile device;
    std::string resourceDir { "/resources" };
    // The ad network; none given: the house network, live.
    AdSdkFactory ads;
    // Fixes the wall-clock seconds that seed random generators; nothing: the real time.
    std::optional<std::int64_t> epoch;
    // Runs once right after the app's start-up.
    std::function<void(AppInstance&)> afterLaunch;
};

// The device the browser reports: its viewport in device pixels, its model and platform.
DeviceProfile pageDevice();
// The page's query parameters, in order.
std::vector<std::pair<std::string, std::string>> pageParameters();
// The page's own origin, where its question server lives unless told otherwise.
std::string pageOrigin();

// Launches the app and returns at once; the page keeps it running until it is closed.
void runInPage(const AppDefinition& app, const PageOptions& options);

} // namespace engine
