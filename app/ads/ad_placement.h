// The app's two ad placements: the banner, requested once the SDK has started and shown whenever it loads,
// and the one-in-three chance of an interstitial that the navigation buttons take.
#pragma once

#include "engine/ads/ad_sdk.h"

#include <memory>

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

    // What the SDK is started with: every request is for children, the mildest content only, and no
    // identifier of the device goes out.
    static engine::AdRequestConfig requestConfig();
    // The listener the SDK is started with; a report after this placement is gone does nothing.
    engine::AdListener listener();
    void onAdEvent(const engine::AdEvent& event);

    // Called on the release of a navigation button, before the button's own action; returns at once.
    void tryInterstitial();

private:
    MyApp& m_myApp;
    const Globals& m_globals;
    engine::Random& m_random;
    std::shared_ptr<char> m_alive { std::make_shared<char>() };
};

} // namespace app
