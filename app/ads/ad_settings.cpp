// The compiled-in ad identifiers. These are placeholders in the network's format until the owner's
// account values replace them here, the only place they are kept.
#include "app/ads/ad_settings.h"

namespace app {

namespace {

AdSettings android()
{
    AdSettings s;
    s.appID = "ca-app-pub-0000000000000000~0000000001";
    s.bannerUnitID = "ca-app-pub-0000000000000000/0000000002";
    s.interstitialUnitID = "ca-app-pub-0000000000000000/0000000003";
    return s;
}

AdSettings other()
{
    AdSettings s;
    s.appID = "ca-app-pub-0000000000000000~0000000004";
    s.bannerUnitID = "ca-app-pub-0000000000000000/0000000005";
    s.interstitialUnitID = "ca-app-pub-0000000000000000/0000000006";
    return s;
}

} // namespace

AdSettings adSettingsFor(const std::string& platform)
{
    return platform == "Android" ? android() : other();
}

} // namespace app
