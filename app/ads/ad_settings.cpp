// The compiled-in ad identifiers. These are placeholders in the network's format until the owner's
// account values replace them here, the only place they are kept.
#include "app/ads/ad_settings.h"

namespace app {

namespace {

const AdSettings kAndroid {
    "ca-app-pub-0000000000000000~0000000001",
    "ca-app-pub-0000000000000000/0000000002",
    "ca-app-pub-0000000000000000/0000000003",
};

const AdSettings kOther {
    "ca-app-pub-0000000000000000~0000000004",
    "ca-app-pub-0000000000000000/0000000005",
    "ca-app-pub-0000000000000000/0000000006",
};

} // namespace

AdSettings adSettingsFor(const std::string& platform)
{
    return platform == "Android" ? kAndroid : kOther;
}

} // namespace app
