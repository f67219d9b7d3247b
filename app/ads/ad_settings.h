// The ad identifiers of the app owner's account, one set for Android and one for every other platform.
#pragma once

#include <string>

namespace app {

struct AdSettings {
    std::string appID;
    std::string bannerUnitID;
    std::string interstitialUnitID;
};

// The Android set for "Android", the other set for every other platform name.
AdSettings adSettingsFor(const std::string& platform);

} // namespace app
