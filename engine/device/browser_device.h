// The device a browser page stands for: its screen from the viewport and pixel ratio, its model and
// platform from the user agent, so that a phone's browser gets what the phone's own build would see.
#pragma once

#include "engine/device/device_profile.h"

#include <string>

namespace engine {

// What a page can learn about the device it runs on.
struct BrowserFacts {
    std::string userAgent;
    double viewportWidth { 0 };  // CSS pixels.
    double viewportHeight { 0 };
    double pixelRatio { 1 };     // Device pixels per CSS pixel.
    int maxTouchPoints { 0 };
    std::string language;        // A BCP 47 tag such as "en-GB"; empty when the browser gives none.
};

// "iPad" or "iPhone" with "iOS" for Apple's devices (an iPad that calls itself a Mac included),
// "Android" with the model the user agent names, else a desktop browser. The screen is the viewport in
// device pixels, rounded.
DeviceProfile browserDeviceProfile(const BrowserFacts& facts);

} // namespace engine
