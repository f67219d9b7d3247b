// The seam to a mobile ad network: banner and interstitial ads, loaded by unit and shown over the app,
// with the network's reports delivered later to one listener on the event thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {

class Console;
class ContentArea;
class Display;
class EventLoop;
class Stage;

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

    // The host's own hook, apart from the app's listener: runs at once, on the event thread, when an ad
    // opens over the whole app, so that the host can let go of the touches held beneath it.
    void setOnFullScreenOpen(std::function<void()> onOpen) { m_onFullScreenOpen = std::move(onOpen); }

protected:
    // A network calls this as its full-screen ad goes up, before the ad can take any touch.
    void fullScreenOpened() const
    {
        if (m_onFullScreenOpen)
            m_onFullScreenOpen();
    }

private:
    std::function<void()> m_onFullScreenOpen;
};

// What a launch lends its ad network: the loop for timing, the console for diagnostics, and the stage
// to show ads on.
class AdServices {
public:
    AdServices(EventLoop& loop, Console& console, const ContentArea& content, const Display& display, Stage& stage)
        : m_loop(loop), m_console(console), m_content(content), m_display(display), m_stage(stage) {}
    EventLoop& loop() const { return m_loop; }
    Console& console() const { return m_console; }
    const ContentArea& content() const { return m_content; }
    const Display& display() const { return m_display; }
    Stage& stage() const { return m_stage; }

private:
    EventLoop& m_loop;
    Console& m_console;
    const ContentArea& m_content;
    const Display& m_display;
    Stage& m_stage;
};

// Makes the SDK of a launch once the services it uses exist.
using AdSdkFactory = std::function<std::unique_ptr<AdSdk>(const AdServices& services)>;

const char* adKindName(AdKind kind);
const char* adPhaseName(AdPhase phase);

} // namespace engine
