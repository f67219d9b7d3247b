// The ad listener and the interstitial chance. The app keeps no ad state of its own: it asks the SDK, and
// every failure is left silent, so ads never stop, delay or disturb the pupil.
#include "app/ads/ad_placement.h"

#include "app/globals.h"
#include "app/myapp.h"
#include "engine/core/random.h"

namespace app {

AdPlacement::AdPlacement(MyApp& myApp, const Globals& globals, engine::Random& random)
    : m_myApp(myApp), m_globals(globals), m_random(random)
{
}

engine::AdRequestConfig AdPlacement::requestConfig()
{
    engine::AdRequestConfig config;
    config.childDirected = true;
    config.maxRating = engine::AdContentRating::G;
    config.sendDeviceId = false;
    return config;
}

engine::AdListener AdPlacement::listener()
{
    // The SDK belongs to the runtime and may outlive the launch's modules.
    std::weak_ptr<char> alive = m_alive;
    return [this, alive](const engine::AdEvent& event) {
        if (alive.lock())
            onAdEvent(event);
    };
}

void AdPlacement::onAdEvent(const engine::AdEvent& event)
{
    engine::AdSdk* ads = m_myApp.ads;
    if (!ads)
        return;
    if (event.phase == engine::AdPhase::Init) {
        ads->load(engine::AdKind::Banner, m_globals.bannerUnitID);
        ads->load(engine::AdKind::Interstitial, m_myApp.interstitialUnitID);
        return;
    }
    // A loaded interstitial waits for a winning draw; every other report needs nothing.
    if (event.phase == engine::AdPhase::Loaded && event.kind == engine::AdKind::Banner)
        ads->show(engine::AdKind::Banner, engine::AdPlace::Bottom);
}

void AdPlacement::tryInterstitial()
{
    if (m_random.between(1, 3) != 1)
        return;
    engine::AdSdk* ads = m_myApp.ads;
    if (!ads)
        return;
    if (ads->isLoaded(engine::AdKind::Interstitial))
        ads->show(engine::AdKind::Interstitial);
    else
        ads->load(engine::AdKind::Interstitial, m_myApp.interstitialUnitID);
}

} // namespace app
