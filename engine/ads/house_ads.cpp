// The house-ads network: timers on the engine's clock stand in for the network, display objects for its views.
#include "engine/ads/house_ads.h"

#include "engine/core/event_loop.h"
#include "engine/display/content_area.h"
#include "engine/display/display.h"
#include "engine/display/font_library.h"
#include "engine/display/stage.h"

#include <algorithm>
#include <memory>

namespace engine {

HouseAds::HouseAds(const AdServices& services, HouseAdsMode mode)
    : m_services(services)
    , m_mode(mode)
    , m_random(static_cast<std::uint64_t>(services.loop().clock().epochSeconds()))
{
}

HouseAds::~HouseAds()
{
    for (TimerId id : m_timers)
        m_services.loop().cancel(id);
    if (m_refresh)
        m_services.loop().cancel(*m_refresh);
    if (m_banner)
        m_banner->removeSelf();
    if (m_interstitial)
        m_interstitial->removeSelf();
}

TimerId HouseAds::schedule(Milliseconds after, std::function<void()> onFire)
{
    auto id = std::make_shared<TimerId>(0);
    *id = m_services.loop().after(after, [this, id, onFire = std::move(onFire)] {
        m_timers.erase(*id);
        onFire();
    });
    m_timers.insert(*id);
    return *id;
}

Milliseconds HouseAds::delay(Milliseconds lo, Milliseconds hi)
{
    const Milliseconds ms = m_random.between(lo, hi);
    return m_mode == HouseAdsMode::Slow ? ms * kSlowFactor : ms;
}

void HouseAds::report(AdPhase phase, std::optional<AdKind> kind, std::string detail)
{
    // Always a later event of its own, even when the cause is a timer already.
    AdEvent event;
    event.phase = phase;
    event.kind = kind;
    event.detail = std::move(detail);
    schedule(0, [this, event] {
        if (m_listener)
            m_listener(event);
    });
}

void HouseAds::init(const std::string& appId, AdTestMode testMode, const AdRequestConfig& config,
                    AdListener onEvent)
{
    if (m_initCalled)
        return;
    m_initCalled = true;
    m_appId = appId;
    m_testMode = testMode;
    m_config = config;
    m_listener = std::move(onEvent);
    const Milliseconds wait = delay(kInitMin, kInitMax);
    if (m_mode == HouseAdsMode::Off)
        return;
    schedule(wait, [this] { finishInit(); });
}

void HouseAds::finishInit()
{
    m_initialised = true;
    report(AdPhase::Init, std::nullopt);
    // Requests that came before the start go out now, in the order they came.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const auto& [kind, unit] : waiting)
        send(kind, unit);
}

void HouseAds::load(AdKind kind, const std::string& unitId)
{
    if (!m_initialised) {
        m_waiting.emplace_back(kind, unitId);
        return;
    }
    send(kind, unitId);
}

void HouseAds::send(AdKind kind, const std::string& unitId)
{
    AdRequest request;
    request.kind = kind;
    request.unitId = unitId;
    request.appId = m_appId;
    request.testMode = m_testMode;
    request.childDirected = m_config.childDirected;
    request.maxContentRating = m_config.maxRating;
    if (m_config.sendDeviceId)
        request.deviceId = kDeviceId;
    request.at = m_services.loop().clock().now();
    if (m_requests.size() >= kKeptRequests)
        m_requests.erase(m_requests.begin());
    m_requests.push_back(request);
    if (kind == AdKind::Banner)
        m_bannerUnit = unitId;
    const Milliseconds wait = kind == AdKind::Banner ? delay(kBannerLoadMin, kBannerLoadMax)
                                                     : delay(kInterstitialLoadMin, kInterstitialLoadMax);
    schedule(wait, [this, kind] { finishLoad(kind); });
}

void HouseAds::finishLoad(AdKind kind)
{
    if (m_mode == HouseAdsMode::Fail) {
        report(AdPhase::Failed, kind, "no fill");
        return;
    }
    if (kind == AdKind::Banner)
        m_bannerLoaded = true;
    else
        m_interstitialLoaded = true;
    report(AdPhase::Loaded, kind);
}

bool HouseAds::isLoaded(AdKind kind) const
{
    return kind == AdKind::Banner ? m_bannerLoaded : m_interstitialLoaded;
}

void HouseAds::show(AdKind kind, AdPlace)
{
    if (kind == AdKind::Banner)
        showBanner();
    else
        showInterstitial();
}

void HouseAds::showBanner()
{
    if (!m_bannerLoaded || m_banner)
        return;
    // The bottom of the device screen, which lies below the content area where there are bands.
    const Bounds screen = m_services.content().visibleBounds();
    m_banner = m_services.display().newImage(kBannerImage, kBannerWidth, kBannerHeight);
    m_banner->setAnchor(0.5, 1);
    m_banner->setPosition(screen.x + screen.width / 2, screen.y + screen.height);
    m_services.stage().layer(Layer::Banner).insert(m_banner);
    m_refresh = m_services.loop().every(kBannerRefresh, 0, [this] { refreshBanner(); });
    report(AdPhase::Shown, AdKind::Banner);
}

void HouseAds::refreshBanner()
{
    send(AdKind::Banner, m_bannerUnit);
}

void HouseAds::showInterstitial()
{
    if (!m_interstitialLoaded || m_interstitial)
        return;
    m_interstitialLoaded = false;
    // A finger held on a button beneath must not press it once the ad covers it: the host lets go of it.
    fullScreenOpened();

    const Bounds screen = m_services.content().visibleBounds();
    const Display& display = m_services.display();
    m_interstitial = display.newGroup();

    // The backdrop takes every touch and tap, so nothing beneath reacts while the ad shows.
    auto backdrop = display.newRect(screen.width, screen.height, Color::rgb(0, 0, 0, 230));
    backdrop->setAnchor(0, 0);
    backdrop->setPosition(screen.x, screen.y);
    backdrop->addTouchListener([](const TouchEvent&) { return TouchResult::Claim; });
    backdrop->addTapListener([](const TapEvent&) { return true; });
    m_interstitial->insert(backdrop);

    const double scale = std::min(screen.width / kInterstitialWidth, screen.height / kInterstitialHeight);
    auto picture = display.newImage(kInterstitialImage, kInterstitialWidth * scale, kInterstitialHeight * scale);
    picture->setPosition(screen.x + screen.width / 2, screen.y + screen.height / 2);
    m_interstitial->insert(picture);

    // A small "Ad" tag in the top left corner, as the banner carries one, so a child's parent can tell.
    const Bounds art = picture->contentBounds();
    auto tag = display.newRect(kAdTagWidth, kAdTagHeight, Color::rgb(255, 255, 255, 217), 3);
    tag->setAnchor(0, 0);
    tag->setPosition(art.x + kAdTagInset, art.y + kAdTagInset);
    tag->setId("ad-tag");
    m_interstitial->insert(tag);
    auto tagText = display.newText("Ad", kSystemFontBold, 9, Color::rgb(0x5F, 0x3D, 0xC4));
    tagText->setPosition(art.x + kAdTagInset + kAdTagWidth / 2, art.y + kAdTagInset + kAdTagHeight / 2);
    m_interstitial->insert(tagText);

    // In the picture's top right corner, which its artwork leaves empty.
    auto close = display.newImage(kCloseImage, kCloseSize, kCloseSize);
    close->setAnchor(1, 0);
    close->setPosition(art.x + art.width - kCloseInset, art.y + kCloseInset);
    close->setVisible(false);
    // The keys never reach it (no key works under the ad), but a screen reader must.
    close->setAccessRole(AccessRole::Button);
    close->setAccessName("Close ad");
    close->addTapListener([this](const TapEvent&) {
        closeInterstitial();
        return true;
    });
    m_interstitial->insert(close);

    m_services.stage().layer(Layer::Interstitial).insert(m_interstitial);
    std::weak_ptr<Image> weakClose = close;
    schedule(kCloseDelay, [weakClose] {
        if (auto c = weakClose.lock())
            c->setVisible(true);
    });
    report(AdPhase::Shown, AdKind::Interstitial);
}

void HouseAds::closeInterstitial()
{
    if (!m_interstitial)
        return;
    m_interstitial->removeSelf();
    m_interstitial.reset();
    report(AdPhase::Closed, AdKind::Interstitial);
}

AdSdkFactory houseAds(HouseAdsMode mode)
{
    return [mode](const AdServices& services) { return std::make_unique<HouseAds>(services, mode); };
}

std::optional<HouseAdsMode> houseAdsModeNamed(const std::string& name)
{
    if (name == "live")
        return HouseAdsMode::Live;
    if (name == "fail")
        return HouseAdsMode::Fail;
    if (name == "slow")
        return HouseAdsMode::Slow;
    if (name == "off")
        return HouseAdsMode::Off;
    return std::nullopt;
}

} // namespace engine
