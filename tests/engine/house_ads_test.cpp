// The desktop house-ads network: its timing per mode, the banner's place, the interstitial's hold on the
// screen and its close button, the request configuration it was started with, and reports that always come later.
#include "engine/ads/house_ads.h"
#include "engine/host/harness.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::AdKind;
using engine::AdPhase;
using engine::HouseAds;
using engine::HouseAdsMode;
using engine::Milliseconds;

// An app that draws nothing, so whatever is found in a layer was put there by the network or by
// the test itself.
struct Bare : engine::AppInstance {};

// One event with the clock time at which it arrived, which lets the tests measure delays between
// events.
struct Report {
    Milliseconds at;
    engine::AdEvent event;
};

// The defaults give 640 / 320 = 1136 / 568 = 2 pixels a unit, so there are no bands. The epoch is
// fixed because the network's timings depend on it, and a changing one would make the runs differ.
struct RigOptions {
    HouseAdsMode mode { HouseAdsMode::Live };
    std::int64_t epoch { 1700000000 };
    int screenWidth { 640 };
    int screenHeight { 1136 };
    engine::Size content { 320, 568 };
    engine::AdRequestConfig config;  // What init passes on.
};

// A runtime with no app on it, the house network as its SDK, and a listener that notes every report
// and whether it came while a call into the network was still running.
class Rig {
public:
    explicit Rig(RigOptions o = {})
    {
        engine::AppDefinition def;
        def.title = "house ads";
        def.configure = [o](const engine::Device&) { return o.content; };
        def.launch = [](engine::Runtime&) { return std::make_unique<Bare>(); };
        engine::HarnessOptions h;
        h.surface = engine::Surface::Null;
        h.device = testing_support::profile("iphone-640x1136");
        // The profile supplies the rest of the device, and only its screen size is replaced by the
        // one the test asks for.
        h.device.screenWidth = o.screenWidth;
        h.device.screenHeight = o.screenHeight;
        h.resourceDir = NUMBROOK_RESOURCE_DIR;
        h.documentsDir = m_docs.path();
        h.epoch = o.epoch;
        h.ads = engine::houseAds(o.mode);
        m_harness = std::make_unique<engine::Harness>(def, h);
        m_config = o.config;
    }

    engine::Harness& harness() { return *m_harness; }
    engine::Runtime& runtime() { return m_harness->runtime(); }
    // The cast is unchecked. It holds because the constructor gives the harness houseAds() as its
    // ad network.
    HouseAds& ads() { return static_cast<HouseAds&>(runtime().ads()); }
    Milliseconds now() { return runtime().clock().now(); }
    void advance(Milliseconds ms) { m_harness->advance(ms); }

    // Calls into the network through these, so that a report inside a call is caught.
    void init(std::function<void(const engine::AdEvent&)> also = {})
    {
        // Stored before the network is started, so the test's own listener is in place for the
        // very first report.
        m_also = std::move(also);
        during([&] {
            ads().init("app-id", engine::AdTestMode::Off, m_config, [this](const engine::AdEvent& e) {
                // The flag is read before the test's listener runs, because that listener may
                // itself call load() or show(), which set and clear the flag.
                if (m_inCall)
                    ++m_reportsInsideCalls;
                // Recorded before the test's listener is called, so the listener already finds
                // this report in reports().
                m_reports.push_back({ now(), e });
                if (m_also)
                    m_also(e);
            });
        });
    }
    void load(AdKind kind) { during([&] { ads().load(kind, kind == AdKind::Banner ? "banner-unit" : "inter-unit"); }); }
    void show(AdKind kind) { during([&] { ads().show(kind); }); }

    // Runs `call` as a call into the network.
    template <class F> void during(F call)
    {
        // A plain flag and not a depth count, so calls made through here are not meant to nest. A
        // listener may still use it, since its report arrives from advance() after the earlier
        // call has returned.
        m_inCall = true;
        call();
        m_inCall = false;
    }

    const std::vector<Report>& reports() const { return m_reports; }
    int reportsInsideCalls() const { return m_reportsInsideCalls; }
    // Returns the earliest matching report, or nothing. Leaving out the kind does not mean any
    // kind: it matches only events that carry none, such as Init, while Loaded or Shown need
    // theirs named.
    std::optional<Report> first(AdPhase phase, std::optional<AdKind> kind = std::nullopt) const
    {
        for (const auto& r : m_reports)
            if (r.event.phase == phase && r.event.kind == kind)
                return r;
        return std::nullopt;
    }
    int count(AdPhase phase, std::optional<AdKind> kind) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& r : m_reports)
            n += r.event.phase == phase && r.event.kind == kind;
        return n;
    }

    // Looks the image up in the dump, so it finds what is on the stage rather than what the
    // network says about itself. Objects without an image read as an empty string and are passed
    // over.
    std::vector<nlohmann::json> shown(const std::string& image) const
    {
        std::vector<nlohmann::json> out;
        for (const auto& j : m_harness->dump())
            if (j.value("image", "") == image)
                out.push_back(j);
        return out;
    }
    // Keeps the order of the dump, which the ad tag test relies on to tell what is drawn over
    // what.
    std::vector<nlohmann::json> inLayer(const std::string& layer) const
    {
        std::vector<nlohmann::json> out;
        for (const auto& j : m_harness->dump())
            if (j["layer"] == layer)
                out.push_back(j);
        return out;
    }

    // Starts the network and waits until both kinds have loaded.
    void startAndLoadBoth()
    {
        // The loads go out from the Init report, so their delays are counted from the end of the
        // start and not from the init() call.
        init([this](const engine::AdEvent& e) {
            if (e.phase == AdPhase::Init) {
                load(AdKind::Banner);
                load(AdKind::Interstitial);
            }
        });
        // Long enough for the slowest start followed by the slowest interstitial load, and the
        // banner's load has to fit in the same time. The wait is not multiplied by kSlowFactor, so
        // the test of Slow mode does its own waiting.
        advance(HouseAds::kInitMax + HouseAds::kInterstitialLoadMax);
    }

private:
    // Declared before the harness so that the folder outlives it.
    testing_support::TempDir m_docs;
    engine::AdRequestConfig m_config;
    std::unique_ptr<engine::Harness> m_harness;
    std::vector<Report> m_reports;
    std::function<void(const engine::AdEvent&)> m_also;
    bool m_inCall { false };
    int m_reportsInsideCalls { 0 };
};

// Throws if one of the four numbers is absent or of another type, so a changed dump format fails
// the test rather than giving a zero box.
engine::Bounds boundsOf(const nlohmann::json& j)
{
    return { j["x"].get<double>(), j["y"].get<double>(), j["width"].get<double>(), j["height"].get<double>() };
}

TEST(HouseAds, StartAndLoadsTakeTheTimeOfTheirMode)
{
    struct Case {
        HouseAdsMode mode;
        Milliseconds factor;
    };
    for (const Case c : { Case { HouseAdsMode::Live, 1 }, Case { HouseAdsMode::Slow, HouseAds::kSlowFactor } }) {
        // Six epochs in a row give the network six chances to pick different delays, and each pick
        // must stay within the limits of the mode.
        for (std::int64_t epoch = 1700000000; epoch < 1700000006; ++epoch) {
            SCOPED_TRACE("factor " + std::to_string(c.factor) + ", epoch " + std::to_string(epoch));
            RigOptions o;
            o.mode = c.mode;
            o.epoch = epoch;
            Rig rig(o);
            // Holds the time of the two load calls once Init has arrived. The load delays below
            // are measured from here.
            Milliseconds requested = -1;
            rig.init([&](const engine::AdEvent& e) {
                if (e.phase == AdPhase::Init) {
                    requested = rig.now();
                    rig.load(AdKind::Banner);
                    rig.load(AdKind::Interstitial);
                }
            });
            // Stops one millisecond before the earliest moment at which the start may finish, so
            // any report by now came too soon.
            rig.advance(HouseAds::kInitMin * c.factor - 1);
            EXPECT_TRUE(rig.reports().empty());
            // Brings the clock to exactly kInitMax * factor: the 1 makes up for the millisecond
            // held back above, and the rest is the width of the range.
            rig.advance(1 + (HouseAds::kInitMax - HouseAds::kInitMin) * c.factor);
            const auto init = rig.first(AdPhase::Init);
            // Must stop the test here, as the optional is read straight after.
            ASSERT_TRUE(init);
            EXPECT_TRUE(rig.ads().initialised());
            EXPECT_GE(init->at, HouseAds::kInitMin * c.factor);
            EXPECT_LE(init->at, HouseAds::kInitMax * c.factor);

            // Both loads were asked for no later than now, so the interstitial's longest load time
            // is enough to see them finished.
            rig.advance(HouseAds::kInterstitialLoadMax * c.factor);
            const auto banner = rig.first(AdPhase::Loaded, AdKind::Banner);
            const auto inter = rig.first(AdPhase::Loaded, AdKind::Interstitial);
            ASSERT_TRUE(banner);
            ASSERT_TRUE(inter);
            EXPECT_GE(banner->at - requested, HouseAds::kBannerLoadMin * c.factor);
            EXPECT_LE(banner->at - requested, HouseAds::kBannerLoadMax * c.factor);
            EXPECT_GE(inter->at - requested, HouseAds::kInterstitialLoadMin * c.factor);
            EXPECT_LE(inter->at - requested, HouseAds::kInterstitialLoadMax * c.factor);
            EXPECT_TRUE(rig.ads().isLoaded(AdKind::Banner));
            EXPECT_TRUE(rig.ads().isLoaded(AdKind::Interstitial));
            EXPECT_EQ(rig.reportsInsideCalls(), 0);
        }
    }
}

TEST(HouseAds, TheSameEpochGivesTheSameTimings)
{
    // Builds a new rig on each call, so the two runs share nothing but the epoch.
    auto run = [](std::int64_t epoch) {
        RigOptions o;
        o.epoch = epoch;
        Rig rig(o);
        rig.startAndLoadBoth();
        std::vector<Milliseconds> times;
        for (const auto& r : rig.reports())
            times.push_back(r.at);
        return times;
    };
    const auto a = run(1700000123);
    // One Init and two Loaded reports. Without this check two runs that reported nothing would
    // also compare equal.
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a, run(1700000123));
}

TEST(HouseAds, FailModeStartsButEveryLoadFails)
{
    RigOptions o;
    o.mode = HouseAdsMode::Fail;
    Rig rig(o);
    // The start itself succeeds in this mode. The load requests depend on that, since they are
    // sent from the Init report.
    rig.startAndLoadBoth();
    ASSERT_TRUE(rig.first(AdPhase::Init));
    EXPECT_TRUE(rig.first(AdPhase::Failed, AdKind::Banner));
    EXPECT_TRUE(rig.first(AdPhase::Failed, AdKind::Interstitial));
    EXPECT_FALSE(rig.first(AdPhase::Loaded, AdKind::Banner));
    EXPECT_FALSE(rig.first(AdPhase::Loaded, AdKind::Interstitial));
    EXPECT_FALSE(rig.ads().isLoaded(AdKind::Banner));
    EXPECT_FALSE(rig.ads().isLoaded(AdKind::Interstitial));
    // Showing an ad that failed to load is harmless: no object appears in either layer, and the
    // console gets no diagnostic.
    rig.show(AdKind::Banner);
    rig.show(AdKind::Interstitial);
    // Gives anything put off until after the calls time to appear before the layers are checked.
    rig.advance(100);
    EXPECT_TRUE(rig.inLayer("banner").empty());
    EXPECT_TRUE(rig.inLayer("interstitial").empty());
    EXPECT_TRUE(rig.runtime().console().diagnostics().empty());
    EXPECT_EQ(rig.reportsInsideCalls(), 0);
}

TEST(HouseAds, OffModeNeverStartsSoNothingLoads)
{
    RigOptions o;
    o.mode = HouseAdsMode::Off;
    Rig rig(o);
    rig.init();
    rig.load(AdKind::Banner);
    rig.load(AdKind::Interstitial);
    // Ten minutes of the harness's clock, so a start that was merely late would show up here.
    rig.advance(10 * 60 * 1000);
    EXPECT_TRUE(rig.reports().empty());
    EXPECT_FALSE(rig.ads().initialised());
    EXPECT_FALSE(rig.ads().isLoaded(AdKind::Interstitial));
    // The two loads asked for above are not even recorded as requests, since a request goes out
    // only once the start has finished.
    EXPECT_TRUE(rig.ads().requests().empty());
}

TEST(HouseAds, ALoadBeforeTheStartHasFinishedGoesOutWhenItFinishes)
{
    Rig rig;
    rig.init();
    // Half of the shortest start time, so the start is certain to be still running when the load
    // is asked for.
    rig.advance(HouseAds::kInitMin / 2);
    rig.load(AdKind::Interstitial);
    rig.advance(HouseAds::kInitMax + HouseAds::kInterstitialLoadMax);
    const auto init = rig.first(AdPhase::Init);
    const auto loaded = rig.first(AdPhase::Loaded, AdKind::Interstitial);
    ASSERT_TRUE(init);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(rig.ads().requests().size(), 1u);
    // The request carries the time of the Init report and not of the earlier load() call, and the
    // load's own delay is counted from that moment too.
    EXPECT_EQ(rig.ads().requests()[0].at, init->at);
    EXPECT_GE(loaded->at - init->at, HouseAds::kInterstitialLoadMin);
}

TEST(HouseAds, EveryRequestCarriesTheConfigurationItWasStartedWith)
{
    struct Case {
        const char* what;
        engine::AdRequestConfig config;
    };
    // The fields are childDirected, maxRating and sendDeviceId in that order. The empty braces
    // take the defaults of AdRequestConfig, which must reach the requests just as set values do.
    const Case cases[] = {
        { "for children, the mildest content, no device id", { true, engine::AdContentRating::G, false } },
        { "what a network assumes when told nothing", {} },
        { "a mixed one", { true, engine::AdContentRating::PG, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigOptions o;
        o.config = c.config;
        Rig rig(o);
        rig.startAndLoadBoth();
        rig.show(AdKind::Banner);
        // Enough for one refresh of the shown banner but not for a second, which makes the count
        // of three below exact.
        rig.advance(HouseAds::kBannerRefresh + HouseAds::kBannerLoadMax);
        const auto& requests = rig.ads().requests();
        // Ends the test on a wrong count, because the entries are read by index below.
        ASSERT_EQ(requests.size(), 3u);  // Banner, interstitial and the banner's first refresh.
        EXPECT_EQ(requests[0].kind, AdKind::Banner);
        EXPECT_EQ(requests[1].kind, AdKind::Interstitial);
        EXPECT_EQ(requests[2].kind, AdKind::Banner);
        for (const auto& r : requests) {
            EXPECT_EQ(r.childDirected, c.config.childDirected);
            EXPECT_EQ(r.maxContentRating, c.config.maxRating);
            // The device id must be absent altogether when it is not to be sent, so its presence
            // is compared with the flag.
            EXPECT_EQ(r.deviceId.has_value(), c.config.sendDeviceId);
            EXPECT_EQ(r.appId, "app-id");
            EXPECT_EQ(r.testMode, engine::AdTestMode::Off);
        }
        EXPECT_EQ(requests[0].unitId, "banner-unit");
        EXPECT_EQ(requests[1].unitId, "inter-unit");
        // A refresh is a full request of its own and must carry the same unit id and configuration
        // as the load that the app asked for.
        EXPECT_EQ(requests[2].unitId, "banner-unit");
    }
}

TEST(HouseAds, TheBannerSitsCentredAtTheBottomOfTheDeviceScreen)
{
    struct Case {
        const char* what;
        int w, h;
        engine::Size content;
    };
    const Case cases[] = {
        { "no bands", 640, 1136, { 320, 568 } },
        { "bands above and below", 1080, 2400, { 320, 480 } },
        { "bands left and right", 1536, 2048, { 360, 400 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigOptions o;
        o.screenWidth = c.w;
        o.screenHeight = c.h;
        o.content = c.content;
        Rig rig(o);
        rig.show(AdKind::Banner);  // Not loaded yet: nothing shows.
        rig.startAndLoadBoth();
        // The early show is not remembered: once the banner has loaded, it still waits for a new
        // call.
        EXPECT_TRUE(rig.shown(HouseAds::kBannerImage).empty());
        rig.show(AdKind::Banner);
        // A second show of a banner already up must neither add another object nor cause another
        // Shown report. Both are counted below.
        rig.show(AdKind::Banner);
        const auto banners = rig.shown(HouseAds::kBannerImage);
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0]["layer"], "banner");
        const engine::Bounds b = boundsOf(banners[0]);
        // The visible bounds take in the bands as well as the content. With 1080 pixels across 320
        // units there are 3.375 pixels a unit, so 2400 pixels are about 711 units, and the banner
        // belongs at that edge and not at the bottom of the 480 units of content.
        const engine::Bounds screen = rig.runtime().content().visibleBounds();
        EXPECT_DOUBLE_EQ(b.width, HouseAds::kBannerWidth);
        EXPECT_DOUBLE_EQ(b.height, HouseAds::kBannerHeight);
        EXPECT_NEAR(b.x + b.width / 2, screen.x + screen.width / 2, 1e-9);
        EXPECT_NEAR(b.y + b.height, screen.y + screen.height, 1e-9);
        // Moves the clock by nothing but lets waiting reports through, which is how Shown arrives
        // after the call.
        rig.advance(0);
        EXPECT_EQ(rig.count(AdPhase::Shown, AdKind::Banner), 1);
    }
}

TEST(HouseAds, AShownBannerIsReloadedNowAndThenAndReportedLoadedAgain)
{
    Rig rig;
    rig.startAndLoadBoth();
    rig.show(AdKind::Banner);
    ASSERT_EQ(rig.count(AdPhase::Loaded, AdKind::Banner), 1);
    // Time for two whole rounds of refresh and load at their slowest. With the load before the
    // show that makes three Loaded reports.
    rig.advance(2 * (HouseAds::kBannerRefresh + HouseAds::kBannerLoadMax));
    EXPECT_EQ(rig.count(AdPhase::Loaded, AdKind::Banner), 3);
    rig.show(AdKind::Banner);
    // The refreshes and the repeated show reuse the one banner on the stage instead of stacking
    // new ones.
    EXPECT_EQ(rig.shown(HouseAds::kBannerImage).size(), 1u);
}

TEST(HouseAds, ADayOfBannerRefreshesKeepsOnlyTheLatestRequests)
{
    Rig rig;
    rig.startAndLoadBoth();
    rig.show(AdKind::Banner);
    rig.advance(24 * 60 * 60 * 1000);
    // A refresh a minute, some 1,440 in all: the record is bounded and ends with the latest.
    const auto& requests = rig.ads().requests();
    // The record stops growing at kKeptRequests, so an app left running does not collect requests
    // without end.
    EXPECT_EQ(requests.size(), HouseAds::kKeptRequests);
    // More loads were reported than requests are kept, which proves that older entries were really
    // dropped and the limit was not just met by chance.
    EXPECT_GT(rig.count(AdPhase::Loaded, AdKind::Banner), static_cast<int>(HouseAds::kKeptRequests));
    // The newest entry is at most one refresh and one load old, so it is the old end of the record
    // that gets cut.
    EXPECT_GT(requests.back().at, rig.now() - HouseAds::kBannerRefresh - HouseAds::kBannerLoadMax);
    // Oldest first, with no two requests at the same moment. Starting at 1 keeps the index before
    // it valid.
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_LT(requests[i - 1].at, requests[i].at);
}

// A screen-wide target under the ad, noting what reaches it.
struct Target {
    int touches { 0 };
    int taps { 0 };
};

// The listeners hold a reference to the target, so it must live as long as touches are sent. The
// rectangle is fully transparent yet still takes touches, as the last tap on the dialog in the
// next test shows.
void addTarget(Rig& rig, engine::Layer layer, Target& target)
{
    const engine::Bounds screen = rig.runtime().content().visibleBounds();
    auto r = rig.runtime().display().newRect(screen.width, screen.height, engine::Color::rgb(0, 0, 0, 0));
    // With the anchor at 0, 0 the position means the top left corner, so the rectangle lines up
    // with the visible bounds, bands included.
    r->setAnchor(0, 0);
    r->setPosition(screen.x, screen.y);
    r->addTouchListener([&target](const engine::TouchEvent&) {
        ++target.touches;
        return engine::TouchResult::Claim;
    });
    r->addTapListener([&target](const engine::TapEvent&) {
        ++target.taps;
        return true;
    });
    rig.runtime().stage().layer(layer).insert(r);
}

TEST(HouseAds, AShownInterstitialCoversTheScreenTakesEveryTouchAndClosesOnItsButton)
{
    RigOptions o;
    o.screenWidth = 1080;
    o.screenHeight = 2400;
    o.content = { 320, 480 };
    Rig rig(o);
    // One target in each of two layers below the ad, as a dialog that is open must be shut off as
    // well as the screen behind it.
    Target screen, dialog;
    addTarget(rig, engine::Layer::Screens, screen);
    addTarget(rig, engine::Layer::Dialog, dialog);

    rig.show(AdKind::Interstitial);  // Not loaded yet: nothing shows.
    EXPECT_TRUE(rig.inLayer("interstitial").empty());
    rig.startAndLoadBoth();
    ASSERT_TRUE(rig.ads().isLoaded(AdKind::Interstitial));

    rig.show(AdKind::Interstitial);
    // The state changes within the call itself: the ad counts as used up and as showing at once,
    // and only the report waits.
    EXPECT_FALSE(rig.ads().isLoaded(AdKind::Interstitial));
    EXPECT_TRUE(rig.ads().showsInterstitial());
    EXPECT_FALSE(rig.first(AdPhase::Shown, AdKind::Interstitial));  // Only after the call.
    rig.advance(0);
    EXPECT_TRUE(rig.first(AdPhase::Shown, AdKind::Interstitial));

    const engine::Bounds visible = rig.runtime().content().visibleBounds();
    bool backdrop = false;
    for (const auto& j : rig.inLayer("interstitial")) {
        const engine::Bounds b = boundsOf(j);
        // The ad tag is a rectangle too, so it is left out by its id. Any other rectangle in the
        // layer has to cover the whole visible screen.
        if (j["kind"] == "rect" && j.value("id", "") != "ad-tag") {
            backdrop = true;
            EXPECT_NEAR(b.x, visible.x, 1e-9);
            EXPECT_NEAR(b.y, visible.y, 1e-9);
            EXPECT_NEAR(b.width, visible.width, 1e-9);
            EXPECT_NEAR(b.height, visible.height, 1e-9);
        }
    }
    // Without this the loop would pass on a layer that holds no backdrop at all.
    EXPECT_TRUE(backdrop);
    const auto pictures = rig.shown(HouseAds::kInterstitialImage);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]["layer"], "interstitial");
    const engine::Bounds art = boundsOf(pictures[0]);
    EXPECT_NEAR(art.width, visible.width, 1e-9);  // The screen is taller than the ad: it fills the width.
    // The picture keeps its proportions, so on this tall screen it leaves room above and below
    // that the backdrop has to cover.
    EXPECT_NEAR(art.width / art.height, HouseAds::kInterstitialWidth / HouseAds::kInterstitialHeight, 1e-9);
    EXPECT_NEAR(art.y + art.height / 2, visible.y + visible.height / 2, 1e-9);

    // Nothing beneath reacts, wherever the pupil touches.
    rig.harness().tap(visible.x + 5, visible.y + 5);
    rig.harness().tap(visible.x + visible.width / 2, visible.y + visible.height / 2);
    rig.harness().tap(visible.x + visible.width - 5, visible.y + visible.height - 5);
    // A drag as well as taps, because touch listeners would hear its start even if no tap came of
    // it.
    rig.harness().down(100, 100);
    rig.harness().move(150, 200);
    rig.harness().up(150, 200);
    // One sum over both layers, so a single touch or tap that gets through to either of them fails
    // the test.
    EXPECT_EQ(screen.touches + screen.taps + dialog.touches + dialog.taps, 0);
    // Where the close button will be, a tap does nothing before it shows.
    rig.harness().tap(art.x + art.width - HouseAds::kCloseInset - HouseAds::kCloseSize / 2,
                      art.y + HouseAds::kCloseInset + HouseAds::kCloseSize / 2);
    EXPECT_TRUE(rig.ads().showsInterstitial());

    // The close button comes after its delay, counted from the show.
    rig.advance(HouseAds::kCloseDelay - 1);
    // One millisecond short of the delay there is no button, and the next advance brings it. This
    // relies on the taps above not moving the clock.
    EXPECT_TRUE(rig.shown(HouseAds::kCloseImage).empty());
    rig.advance(1);
    const auto close = rig.shown(HouseAds::kCloseImage);
    ASSERT_EQ(close.size(), 1u);
    const engine::Bounds c = boundsOf(close[0]);
    EXPECT_DOUBLE_EQ(c.width, HouseAds::kCloseSize);
    // The button must lie within the picture from left to right, while its top is checked only
    // against the visible screen.
    EXPECT_GE(c.x, art.x);
    EXPECT_LE(c.x + c.width, art.x + art.width);
    EXPECT_GE(c.y, visible.y);

    // Finds the button by its image and taps it. The ad must be gone straight after, and the
    // Closed report is there without another advance.
    ASSERT_TRUE(rig.harness().tapImage(HouseAds::kCloseImage));
    EXPECT_TRUE(rig.inLayer("interstitial").empty());
    EXPECT_FALSE(rig.ads().showsInterstitial());
    // The tap that closes the ad must not also count as a tap on what lies beneath it.
    EXPECT_EQ(screen.taps + dialog.taps, 0);
    EXPECT_TRUE(rig.first(AdPhase::Closed, AdKind::Interstitial));

    // The app beneath takes touches again; one show used the ad up.
    rig.harness().tap(100, 100);
    // The dialog's target lies over the one in the screen layer, so it is the one that gets the
    // tap.
    EXPECT_EQ(dialog.taps, 1);
    // Nothing has been loaded since the first show, so this one has no ad to put up.
    rig.show(AdKind::Interstitial);
    EXPECT_TRUE(rig.inLayer("interstitial").empty());
    EXPECT_EQ(rig.reportsInsideCalls(), 0);
}

TEST(HouseAds, AShownInterstitialCarriesASmallAdTagInItsCornerAsTheBannerDoes)
{
    for (const engine::Size screen : { engine::Size { 640, 1136 }, engine::Size { 1080, 2400 }, engine::Size { 1536, 2048 } }) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        RigOptions o;
        o.screenWidth = static_cast<int>(screen.width);
        o.screenHeight = static_cast<int>(screen.height);
        o.content = { 320, 480 };
        Rig rig(o);
        rig.startAndLoadBoth();
        rig.show(AdKind::Interstitial);
        // The close button is needed for the comparison below, and it is not there until its delay
        // has passed.
        rig.advance(HouseAds::kCloseDelay);

        const auto layer = rig.inLayer("interstitial");
        // Returns the place of the first match in the layer's dump, or -1. The place stands for
        // the drawing order, with later objects drawn over earlier ones.
        const auto at = [&](const std::function<bool(const nlohmann::json&)>& matches) {
            for (std::size_t i = 0; i < layer.size(); ++i)
                if (matches(layer[i]))
                    return static_cast<int>(i);
            return -1;
        };
        const int picture = at([](const nlohmann::json& j) { return j.value("image", "") == HouseAds::kInterstitialImage; });
        const int close = at([](const nlohmann::json& j) { return j.value("image", "") == HouseAds::kCloseImage; });
        const int tag = at([](const nlohmann::json& j) { return j.value("id", "") == "ad-tag"; });
        const int label = at([](const nlohmann::json& j) { return j.value("text", "") == "Ad"; });
        // All four must be found before their places are turned into unsigned indexes, where -1
        // would become a huge number.
        ASSERT_GE(picture, 0);
        ASSERT_GE(close, 0);
        ASSERT_GE(tag, 0);
        ASSERT_GE(label, 0);
        EXPECT_GT(tag, picture) << "drawn over the picture";
        EXPECT_GT(label, tag);
        const engine::Bounds art = boundsOf(layer[static_cast<std::size_t>(picture)]);
        const engine::Bounds t = boundsOf(layer[static_cast<std::size_t>(tag)]);
        const engine::Bounds c = boundsOf(layer[static_cast<std::size_t>(close)]);
        EXPECT_GE(t.x, art.x);
        EXPECT_GE(t.y, art.y);
        // The limits are shares of the picture and not fixed sizes, so they hold on all three
        // screens although the picture's size differs.
        EXPECT_LT(t.x + t.width, art.x + art.width / 4) << "small, in the top left corner";
        EXPECT_LT(t.y + t.height, art.y + art.height / 10);
        EXPECT_LT(t.x + t.width, c.x) << "clear of the close button";
        const engine::Bounds l = boundsOf(layer[static_cast<std::size_t>(label)]);
        // The word is centred on its tag both across and down.
        EXPECT_NEAR(l.x + l.width / 2, t.x + t.width / 2, 1e-9);
        EXPECT_NEAR(l.y + l.height / 2, t.y + t.height / 2, 1e-9);
    }
}

TEST(HouseAds, AnInterstitialThatOpensCancelsATouchHeldBeneathIt)
{
    Rig rig;
    rig.startAndLoadBoth();
    auto held = rig.runtime().display().newRect(100, 100, engine::Color::rgb(0, 0, 0));
    held->setPosition(160, 300);
    std::vector<engine::TouchPhase> phases;
    // Claims the touch, so this object holds it when the ad opens and would be owed its end.
    held->addTouchListener([&](const engine::TouchEvent& e) {
        phases.push_back(e.phase);
        return engine::TouchResult::Claim;
    });
    rig.runtime().stage().layer(engine::Layer::Screens).insert(held);
    rig.harness().down(160, 300);
    // Opening the ad takes the held touch away at once, before any advance.
    rig.show(AdKind::Interstitial);
    rig.harness().up(160, 300);
    // The release must not reach the object any more. An Ended after the ad has opened would let a
    // button beneath act on a press the user never finished there.
    EXPECT_EQ(phases, (std::vector<engine::TouchPhase> { engine::TouchPhase::Began, engine::TouchPhase::Cancelled }));
}

TEST(HouseAds, ReportsNeverComeInsideTheCallThatCausedThem)
{
    Rig rig;
    // Every call is made from inside a report, and none of their own reports may come back inside them.
    int loadedReports = 0;
    rig.init([&](const engine::AdEvent& e) {
        if (e.phase == AdPhase::Init) {
            rig.load(AdKind::Banner);
            rig.load(AdKind::Interstitial);
        }
        if (e.phase == AdPhase::Loaded) {
            ++loadedReports;
            // A Loaded event carries its kind, so it can be read directly. An Init event has none
            // and must not get here.
            rig.show(*e.kind);
        }
    });
    // Starting the network reports nothing by itself. The first report needs the clock to move.
    EXPECT_TRUE(rig.reports().empty());
    // A single advance has to carry the whole chain: Init, the loads asked for inside it, the
    // shows asked for inside their reports, and the Shown reports that follow.
    rig.advance(HouseAds::kInitMax + HouseAds::kInterstitialLoadMax);
    EXPECT_EQ(loadedReports, 2);
    EXPECT_TRUE(rig.first(AdPhase::Shown, AdKind::Banner));
    EXPECT_TRUE(rig.first(AdPhase::Shown, AdKind::Interstitial));
    EXPECT_EQ(rig.reportsInsideCalls(), 0);
}

} // namespace
