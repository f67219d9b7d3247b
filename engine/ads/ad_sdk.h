// The seam to a mobile ad network: banner and interstitial ads, loaded by unit and shown over the app,
// with the network's reports delivered later to one listener on the event thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Runtime;

enum class AdKind { Banner, Interstitial };
// Live ads, or the network's test creatives.
enum class AdTestMode { Off, On };
// Where a banner goes; the bottom of the device screen is the only place this app uses.
enum class AdPlace { Bottom };

enum class AdPhase {
    Init,    // The initialisation has finished.
    Loaded,  // An ad of `kind` has loaded and may be shown.
    Failed,  // An ad of `kind` could not be loaded.
    Shown,   // An ad of `kind` is on screen.
    Closed,  // The pupil closed an interstitial.
};

struct AdEvent {
    AdPhase phase { AdPhase::Init };
    std::optional<AdKind> kind;  // None for the end of the initialisation.
    std::string detail;          // The network's own words, for a failure.
};

using AdListener = std::function<void(const AdEvent& event)>;

// The most restrictive rating an ad network offers, and the ones above it.
enum class AdContentRating { G, PG, T, MA };

// What the app asks of every ad request the SDK makes. The defaults are what a network assumes when it is
// told nothing, so an app for children has to say so.
struct AdRequestConfig {
    bool childDirected { false };
    AdContentRating maxRating { AdContentRating::MA };
    bool sendDeviceId { true };
};

// Every call returns at once. Reports reach the listener given to init on the event thread, one at a time,
// never inside the call that caused them.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    // The configuration holds for every request from then on.
    virtual void init(const std::string& appId, AdTestMode testMode, const AdRequestConfig& config,
                      AdListener onEvent) = 0;
    virtual void load(AdKind kind, const std::string& unitId) = 0;
    // Shows a loaded ad; the place only matters for the banner. An ad that is not loaded is not shown.
    virtual void show(AdKind kind, AdPlace place = AdPlace::Bottom) = 0;
    virtual bool isLoaded(AdKind kind) const = 0;
};

// Makes the SDK of a launch once its runtime exists.
using AdSdkFactory = std::function<std::unique_ptr<AdSdk>(Runtime& runtime)>;

const char* adKindName(AdKind kind);
const char* adPhaseName(AdPhase phase);

} // namespace engine
