// The compiled-in ad identifiers: one set for Android, one for every other platform, each in the network's shapes.
#include "app/ads/ad_settings.h"

#include <gtest/gtest.h>

#include <string>

TEST(AdSettings, AndroidAndEveryOtherPlatformHaveTheirOwnIdentifiers)
{
    const app::AdSettings android = app::adSettingsFor("Android");
    for (const std::string other : { "iOS", "Windows", "" }) {
        SCOPED_TRACE(other);
        const app::AdSettings s = app::adSettingsFor(other);
        EXPECT_NE(s.appID, android.appID);
        EXPECT_NE(s.bannerUnitID, android.bannerUnitID);
        EXPECT_NE(s.interstitialUnitID, android.interstitialUnitID);
        EXPECT_EQ(s.appID, app::adSettingsFor("iOS").appID);
    }
    for (const app::AdSettings& s : { android, app::adSettingsFor("iOS") }) {
        // The network's own shapes: an application "~", an ad unit "/".
        EXPECT_EQ(s.appID.rfind("ca-app-pub-", 0), 0u);
        EXPECT_NE(s.appID.find('~'), std::string::npos);
        EXPECT_NE(s.bannerUnitID.find('/'), std::string::npos);
        EXPECT_NE(s.interstitialUnitID.find('/'), std::string::npos);
        EXPECT_NE(s.bannerUnitID, s.interstitialUnitID);
    }
}
