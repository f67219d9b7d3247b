// The desktop stand-in for the ad network: it serves the app's own creatives from resources with a real
// network's timing on the engine's clock, and can be told to fail, crawl or never start.
#pragma once

#include "engine/ads/ad_sdk.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/timer_queue.h"
#include "engine/display/group.h"
#include "engine/display/image.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

enum class HouseAdsMode {
    Live,  // Starts and serves as a network would.
    Fail,  // Starts, but every load fails.
    Slow,  // Like live, with the start and every load ten times slower.
    Off,   // The start never finishes, so nothing loads.
};

// One ad request as it would go out to the network.
struct AdRequest {
    AdKind kind { AdKind::Banner };
    std::string unitId;
    std::string appId;
    AdTestMode testMode { AdTestMode::Off };
    // As the app's request configuration asked.
    bool childDirected { false };
    AdContentRating maxContentRating { AdContentRating::MA };
    std::optional<std::string> deviceId;
    Milliseconds at { 0 };  // On the engine's clock.
};

class HouseAds final : public AdSdk {
public:
    static constexpr const char* kBannerImage = "ads/house_banner.png";
    static constexpr const char* kInterstitialImage = "ads/house_interstitial.png";
    static constexpr const char* kCloseImage = "ads/close.png";
    static constexpr double kBannerWidth = 320;
    static constexpr double kBannerHeight = 50;
    static constexpr double kInterstitialWidth = 320;
    static constexpr double kInterstitialHeight = 570;
    // What goes out as the device's identifier when the configuration allows one.
    static constexpr const char* kDeviceId = "house-device";
    static constexpr double kCloseSize = 32;
    static constexpr double kCloseInset = 8;
    // The "Ad" tag of the full-screen ad, in its top left corner.
    static constexpr double kAdTagWidth = 20;
    static constexpr double kAdTagHeight = 12;
    static constexpr double kAdTagInset = 8;
    // The close button waits this long, so that the ad is seen before it can go.
    static constexpr Milliseconds kCloseDelay = 2000;
    // A banner on screen is reloaded this often, as networks do.
    static constexpr Milliseconds kBannerRefresh = 60000;
    // Live timings; slow multiplies them by kSlowFactor.
    static constexpr Milliseconds kInitMin = 800, kInitMax = 1100;
    static constexpr Milliseconds kBannerLoadMin = 500, kBannerLoadMax = 900;
    static constexpr Milliseconds kInterstitialLoadMin = 500, kInterstitialLoadMax = 2000;
    static constexpr int kSlowFactor = 10;
    // Requests kept for reading back, the latest ones: the banner alone makes one a minute.
    static constexpr std::size_t kKeptRequests = 100;

    HouseAds(const AdServices& services, HouseAdsMode mode);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    void init(const std::string& appId, AdTestMode testMode, const AdRequestConfig& config,
              AdListener onEvent) override;
    void load(AdKind kind, const std::string& unitId) override;
    void show(AdKind kind, AdPlace place = AdPlace::Bottom) override;
    bool isLoaded(AdKind kind) const override;

    bool initialised() const { return m_initialised; }
    // The latest requests sent to the network (up to kKeptRequests), oldest first; a request made before the
    // start has finished goes out when it finishes.
    const std::vector<AdRequest>& requests() const { return m_requests; }
    bool showsInterstitial() const { return m_interstitial != nullptr; }

private:
    void finishInit();
    void send(AdKind kind, const std::string& unitId);
    void finishLoad(AdKind kind);
    void showBanner();
    void showInterstitial();
    void closeInterstitial();
    void refreshBanner();
    void report(AdPhase phase, std::optional<AdKind> kind, std::string detail = {});
    Milliseconds delay(Milliseconds lo, Milliseconds hi);
    TimerId schedule(Milliseconds after, std::function<void()> onFire);

    AdServices m_services;
    HouseAdsMode m_mode;
    Random m_random;
    AdListener m_listener;
    std::string m_appId;
    AdTestMode m_testMode { AdTestMode::Off };
    AdRequestConfig m_config;
    bool m_initCalled { false };
    bool m_initialised { false };
    std::vector<std::pair<AdKind, std::string>> m_waiting;
    std::vector<AdRequest> m_requests;
    std::string m_bannerUnit;
    bool m_bannerLoaded { false };
    bool m_interstitialLoaded { false };
    ImagePtr m_banner;
    GroupPtr m_interstitial;
    std::optional<TimerId> m_refresh;
    std::set<TimerId> m_timers;
};

// The house network in the given mode, as a launch's SDK.
AdSdkFactory houseAds(HouseAdsMode mode);
// "live", "fail", "slow" or "off"; nothing for any other name.
std::optional<HouseAdsMode> houseAdsModeNamed(const std::string& name);

} // namespace engine
