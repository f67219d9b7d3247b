// The app's two ad placements: the banner, requested once the SDK has started and shown whenever it loads,
// and the one-in-three chance of an interstitial that the navigation buttons take.
#pragma once

#include "engine/ads/ad_sdk.h"

namespace engine {
class Random;
}

namespace app {

struct Globals;
struct MyApp;

class AdPlacement {
public:
    // Every ad call goes through myApp.ads, with the identifiers start-up chose.
    AdPlacement(MyApp& myApp, const Globals& globals, engine::Random& random);

    // The listener the SDK is started with.
    engine::AdListener listener();
    void onAdEvent(const engine::AdEvent& event);

    // Called on the release of a navigation button, before the button's own action; returns at once.
    void tryInterstitial();

private:
    MyApp& m_myApp;
    const Globals& m_globals;
    engine::Random& m_random;
};

} // namespace app
