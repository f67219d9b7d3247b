// The ad placements: the listener's answers to each report, the one-in-three interstitial chance, and the
// start of the SDK at start-up, against a recording SDK and the house network.
#include "app/ads/ad_placement.h"
#include "app/ads/ad_settings.h"
#include "app/globals.h"
#include "app/myapp.h"
#include "engine/ads/house_ads.h"
#include "engine/core/random.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::AdKind;
using engine::AdPhase;
using testing_support::AdCall;
using testing_support::RecordingAdSdk;
using Calls = std::vector<AdCall>;

// The two units differ, so a load that asks for the right kind of ad with the other kind's unit
// fails the comparison.
const std::string kBannerUnit = "banner-unit";
const std::string kInterstitialUnit = "interstitial-unit";
// Directed at children, the most restrictive rating, no device identifier.
const engine::AdRequestConfig kForChildren { true, engine::AdContentRating::G, false };

// The placement on its own, with the recording SDK behind myApp.ads.
struct Placement {
    // The placement is already built when this body runs, as members come first. It holds on to
    // `myApp` and `globals` and reads the units when it makes a request, so setting them here is
    // in time.
    explicit Placement(std::uint64_t seed = 7) : random(seed)
    {
        myApp.ads = &sdk;
        myApp.appID = "app-id";
        myApp.interstitialUnitID = kInterstitialUnit;
        globals.bannerUnitID = kBannerUnit;
        // Starting the SDK hands it the listener, so that `fire` reaches the placement. The start
        // is itself recorded as a call, and is cleared to leave each case with its own calls only.
        sdk.init(myApp.appID, engine::AdTestMode::Off, app::AdPlacement::requestConfig(), placement.listener());
        sdk.clearCalls();
    }
    // The draw the next tryInterstitial will make, read from a copy of the generator.
    int nextDraw() const
    {
        // The copy is drawn from, and the real generator stays where it was. Calling this twice
        // therefore gives the same number.
        engine::Random probe = random;
        return static_cast<int>(probe.between(1, 3));
    }
    // Spends draws until the next one is `draw`.
    void arrange(int draw)
    {
        // Stops with the wanted draw still to come, so the next tryInterstitial makes it; spends
        // nothing if it is next already. `draw` must be 1, 2 or 3, or the loop has no end.
        while (nextDraw() != draw)
            random.between(1, 3);
    }

    // The placement is given references to the members above it, so it stands last: it is built
    // after them and destroyed before them.
    RecordingAdSdk sdk;
    app::MyApp myApp;
    app::Globals globals;
    engine::Random random;
    app::AdPlacement placement { myApp, globals, random };
};

// A draw of 1 wins. Only then is the SDK asked whether an interstitial is loaded, and the answer
// decides between showing it and requesting one, never both.
TEST(AdPlacement, TryInterstitialActsOnlyOnAWinningDraw)
{
    struct Case {
        const char* what;
        int draw;
        bool loaded;
        Calls expected;
    };
    const Case cases[] = {
        { "a draw of 2 asks nothing", 2, true, {} },
        { "a draw of 3 asks nothing", 3, true, {} },
        { "a draw of 2 with none loaded asks nothing", 2, false, {} },
        { "a win with one loaded shows it and requests nothing", 1, true,
          { AdCall::isLoaded(AdKind::Interstitial), AdCall::show(AdKind::Interstitial) } },
        { "a win with none loaded requests one and shows nothing", 1, false,
          { AdCall::isLoaded(AdKind::Interstitial), AdCall::load(AdKind::Interstitial, kInterstitialUnit) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placement p;
        p.arrange(c.draw);
        p.sdk.setLoaded(AdKind::Interstitial, c.loaded);
        // The banner is loaded in each case, so a placement that asked about the wrong kind would
        // show an ad where it should request one.
        p.sdk.setLoaded(AdKind::Banner, true);
        p.placement.tryInterstitial();
        EXPECT_EQ(p.sdk.calls(), c.expected);
    }
}

TEST(AdPlacement, EveryChanceDrawsOnceFromTheAppsGeneratorAndWinsAboutOneInThree)
{
    // The seed is fixed, so the number of wins is the same on each run and the bounds below cannot
    // fail by chance.
    Placement p(20240917);
    int wins = 0;
    const int chances = 600;
    for (int i = 0; i < chances; ++i) {
        // Foretells what the chance will do. If tryInterstitial drew from another generator, or
        // not at all, the forecast and the calls would part, or the wins would come out as 0 or
        // 600.
        const int draw = p.nextDraw();
        // Loaded on even chances and not on odd ones, so winning draws meet both answers.
        const bool loaded = i % 2 == 0;
        p.sdk.setLoaded(AdKind::Interstitial, loaded);
        p.sdk.clearCalls();
        p.placement.tryInterstitial();
        // On a losing draw the SDK must not be touched at all, not even to ask whether an ad is
        // loaded.
        if (draw != 1) {
            EXPECT_TRUE(p.sdk.calls().empty()) << "chance " << i;
            continue;
        }
        ++wins;
        const AdCall then = loaded ? AdCall::show(AdKind::Interstitial)
                                   : AdCall::load(AdKind::Interstitial, kInterstitialUnit);
        EXPECT_EQ(p.sdk.calls(), (Calls { AdCall::isLoaded(AdKind::Interstitial), then })) << "chance " << i;
    }
    // 600 chances should give about 200 wins; 141 to 259 pass. The spread of such a count is near
    // 12, so 60 either way is wide for a fair draw and still rules out one in two or one in six.
    EXPECT_GT(wins, chances / 3 - 60);
    EXPECT_LT(wins, chances / 3 + 60);
}

// Each report goes to a new placement, so no case sees what an earlier one set off. The draw plays
// no part here: these are the listener's answers alone.
TEST(AdPlacement, TheListenerRequestsBothAdsOnStartAndShowsOnlyTheBanner)
{
    struct Case {
        const char* what;
        AdPhase phase;
        // Empty for the report that the SDK has started, which belongs to neither kind of ad.
        std::optional<AdKind> kind;
        std::string detail;
        Calls expected;
    };
    // The order counts, as the lists are compared call by call: the banner is requested first,
    // then the interstitial. A start that reports an error brings the same two requests.
    const Calls requests { AdCall::load(AdKind::Banner, kBannerUnit),
                           AdCall::load(AdKind::Interstitial, kInterstitialUnit) };
    const Case cases[] = {
        { "start finished", AdPhase::Init, std::nullopt, "", requests },
        { "start finished with an error", AdPhase::Init, std::nullopt, "network unreachable", requests },
        { "banner loaded", AdPhase::Loaded, AdKind::Banner, "", { AdCall::show(AdKind::Banner) } },
        { "interstitial loaded", AdPhase::Loaded, AdKind::Interstitial, "", {} },
        { "banner failed", AdPhase::Failed, AdKind::Banner, "no fill", {} },
        { "interstitial failed", AdPhase::Failed, AdKind::Interstitial, "no fill", {} },
        { "banner shown", AdPhase::Shown, AdKind::Banner, "", {} },
        { "interstitial shown", AdPhase::Shown, AdKind::Interstitial, "", {} },
        { "interstitial closed", AdPhase::Closed, AdKind::Interstitial, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placement p;
        p.sdk.fire(c.phase, c.kind, c.detail);
        EXPECT_EQ(p.sdk.calls(), c.expected);
    }
}

TEST(AdPlacement, EveryBannerLoadedReportShowsTheBannerAgain)
{
    Placement p;
    p.sdk.fire(AdPhase::Init);
    p.sdk.clearCalls();
    for (int i = 0; i < 3; ++i)
        p.sdk.fire(AdPhase::Loaded, AdKind::Banner);
    // Round brackets make a list of three equal calls, one for each report. None is dropped
    // because the banner is already showing.
    EXPECT_EQ(p.sdk.calls(), Calls(3, AdCall::show(AdKind::Banner, engine::AdPlace::Bottom)));
}

// Two reports of a loaded interstitial and a losing draw must leave the calls empty; only the
// winning draw then shows it. The list is not cleared in between, so the last check covers the
// whole stretch.
TEST(AdPlacement, AnInterstitialReportedLoadedWaitsForAWinningDraw)
{
    Placement p;
    p.sdk.fire(AdPhase::Init);
    p.sdk.clearCalls();
    p.sdk.setLoaded(AdKind::Interstitial, true);
    p.sdk.fire(AdPhase::Loaded, AdKind::Interstitial);
    p.sdk.fire(AdPhase::Loaded, AdKind::Interstitial);
    p.arrange(3);
    p.placement.tryInterstitial();
    EXPECT_TRUE(p.sdk.calls().empty());
    p.arrange(1);
    p.placement.tryInterstitial();
    EXPECT_EQ(p.sdk.calls(), (Calls { AdCall::isLoaded(AdKind::Interstitial), AdCall::show(AdKind::Interstitial) }));
}

TEST(AdPlacement, AReportAfterThePlacementIsGoneDoesNothing)
{
    RecordingAdSdk sdk;
    app::MyApp myApp;
    myApp.ads = &sdk;
    app::Globals globals;
    engine::Random random(7);
    // Held by pointer so that it can be destroyed while the SDK, which still has its listener,
    // lives on.
    auto placement = std::make_unique<app::AdPlacement>(myApp, globals, random);
    sdk.init("app-id", engine::AdTestMode::Off, app::AdPlacement::requestConfig(), placement->listener());
    placement.reset();
    sdk.clearCalls();
    // These two reports are the ones that make a live placement call the SDK, so silence here
    // means that the listener noticed its placement was gone.
    for (const AdPhase phase : { AdPhase::Init, AdPhase::Loaded })
        sdk.fire(phase, phase == AdPhase::Init ? std::nullopt : std::optional<AdKind>(AdKind::Banner));
    EXPECT_TRUE(sdk.calls().empty());
}

// The whole app on the harness with the recording SDK.
struct RecordedApp {
    explicit RecordedApp(const std::string& device = "iphone-640x1136", std::int64_t epoch = 1700000000)
    {
        testing_support::TestAppOptions o;
        o.surface = engine::Surface::Null;
        o.device = device;
        o.epoch = epoch;
        // `sdk` is set when the app calls this factory, during the construction on the next line.
        o.ads = testing_support::recordingAds(sdk);
        app = std::make_unique<testing_support::TestApp>(o);
    }
    RecordingAdSdk* sdk { nullptr };
    std::unique_ptr<testing_support::TestApp> app;
};

TEST(AdStartUp, TakesTheHandleChoosesThePlatformsIdentifiersAndStartsTheSdkLast)
{
    struct Case {
        const char* device;
        const char* platform;
    };
    // Two devices of each platform, so that the identifiers are seen to follow the platform and
    // not one screen size.
    for (const Case c : { Case { "android-1080x1920", "Android" }, Case { "android-800x1280", "Android" },
                          Case { "iphone-640x960", "iOS" }, Case { "ipad-1536x2048", "iOS" } }) {
        SCOPED_TRACE(c.device);
        RecordingAdSdk* sdk = nullptr;
        bool seededBeforeInit = false;
        bool consoleLineBeforeInit = false;
        // Declared before the app, so the folder is still there while the app is being taken down.
        testing_support::TempDir docs;
        testing_support::TestAppOptions o;
        o.surface = engine::Surface::Null;
        o.device = c.device;
        o.documentsDir = docs.path();
        // Wraps the recording factory to hang a hook on the SDK before the app gets hold of it.
        // Set after the app was built, the hook would miss the start call.
        o.ads = [&](const engine::AdServices& services) -> std::unique_ptr<engine::AdSdk> {
            auto made = testing_support::recordingAds(sdk)(services);
            sdk->onCall = [&, &console = services.console()](const AdCall& call) {
                // The two facts are looked up at the very moment of the start call. Looked up
                // after launch, they would be true in whatever order the app did its work.
                if (call.op != AdCall::Op::Init)
                    return;
                seededBeforeInit = std::filesystem::exists(std::filesystem::path(docs.path()) / "p1maths.json");
                consoleLineBeforeInit = console.count("myApp.math_query_list:\t0") == 1;
            };
            return made;
        };
        testing_support::TestApp app(o);
        const app::AdSettings expected = app::adSettingsFor(c.platform);
        app::Main& main = app.main();

        EXPECT_EQ(main.myApp().ads, &app.runtime().ads());
        EXPECT_EQ(main.myApp().appID, expected.appID);
        EXPECT_EQ(main.globals().bannerUnitID, expected.bannerUnitID);
        EXPECT_EQ(main.myApp().interstitialUnitID, expected.interstitialUnitID);
        ASSERT_NE(sdk, nullptr);
        // One call in all: launching starts the SDK and requests nothing, since the requests wait
        // for the report that it has started.
        EXPECT_EQ(sdk->calls(), (Calls { AdCall::init(expected.appID, engine::AdTestMode::Off, kForChildren) }));
        EXPECT_TRUE(seededBeforeInit);
        EXPECT_TRUE(consoleLineBeforeInit);

        // The listener it was started with requests this platform's units.
        sdk->clearCalls();
        sdk->fire(AdPhase::Init);
        EXPECT_EQ(sdk->calls(), (Calls { AdCall::load(AdKind::Banner, expected.bannerUnitID),
                                         AdCall::load(AdKind::Interstitial, expected.interstitialUnitID) }));
    }
}

// The recording SDK has not reported its start here, and nothing is marked loaded. A winning draw
// still asks, hears no, and requests one; a losing draw does nothing.
TEST(AdStartUp, BeforeTheSdkHasStartedAWinningDrawStillAsksAndRequests)
{
    RecordedApp r;
    app::Main& main = r.app->main();
    r.sdk->clearCalls();
    int winners = 0;
    for (int i = 0; i < 12; ++i) {
        // A copy again, so the app's own draw a few steps on gives the same number.
        engine::Random probe = main.random();
        const bool wins = probe.between(1, 3) == 1;
        winners += wins;
        r.sdk->clearCalls();
        main.ads().tryInterstitial();
        const Calls expected = wins ? Calls { AdCall::isLoaded(AdKind::Interstitial),
                                              AdCall::load(AdKind::Interstitial, main.myApp().interstitialUnitID) }
                                    : Calls {};
        EXPECT_EQ(r.sdk->calls(), expected);
    }
    // With 12 losing draws the loop would have compared only empty lists, so at least one win is
    // needed for it to prove anything.
    EXPECT_GT(winners, 0);
}

TEST(AdStartUp, TheSameEpochGivesTheSameDraws)
{
    // Plays 40 chances in a new app and returns which of them won. A win shows as growth in the
    // list of calls, as a losing draw adds none.
    auto run = [](std::int64_t epoch) {
        RecordedApp r("iphone-640x1136", epoch);
        r.sdk->clearCalls();
        std::vector<std::size_t> winners;
        for (std::size_t i = 0; i < 40; ++i) {
            const std::size_t before = r.sdk->calls().size();
            r.app->main().ads().tryInterstitial();
            if (r.sdk->calls().size() != before)
                winners.push_back(i);
        }
        return winners;
    };
    const auto first = run(1700000000);
    // Two empty lists would be equal as well, so the first run must have won at least once.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run(1700000000));
}

// The app with the house network in each mode: the banner only when the network serves, and never a word
// about ads on the console.
TEST(AdStartUp, EachNetworkModePlaysTheSameAndSaysNothing)
{
    struct Case {
        engine::HouseAdsMode mode;
        const char* name;
        bool banner;
    };
    // Two seconds after launch only the live network has its banner up; the slow one has not
    // served it yet by then.
    const Case cases[] = {
        { engine::HouseAdsMode::Live, "live", true },
        { engine::HouseAdsMode::Slow, "slow", false },
        { engine::HouseAdsMode::Fail, "fail", false },
        { engine::HouseAdsMode::Off, "off", false },
    };
    for (const Case& c : cases) {
        for (const char* device : { "iphone-640x1136", "android-1080x1920" }) {
            SCOPED_TRACE(std::string(c.name) + " on " + device);
            testing_support::TestAppOptions o;
            o.surface = engine::Surface::Null;
        o.surface = engine::Surface::Null;
            o.device = device;
            o.ads = engine::houseAds(c.mode);
            testing_support::TestApp app(o);
            app.advance(std::chrono::milliseconds(2000));
            const auto banner = app.harness().findImage(engine::HouseAds::kBannerImage);
            EXPECT_EQ(banner.has_value(), c.banner);
            if (banner) {
                // The banner's lower edge must lie on the lower edge of the visible area and its
                // middle on the middle of that area, whatever the shape of the screen.
                const engine::Bounds screen = app.runtime().content().visibleBounds();
                EXPECT_NEAR(banner->y + banner->height, screen.y + screen.height, 1e-9);
                EXPECT_NEAR(banner->x + banner->width / 2, screen.x + screen.width / 2, 1e-9);
                bool inBannerLayer = false;
                for (const auto& j : app.harness().dump())
                    if (j.value("image", "") == engine::HouseAds::kBannerImage)
                        inBannerLayer = j["layer"] == "banner";
                EXPECT_TRUE(inBannerLayer);
            }
            // Winning draws along the way, then long enough for every load and failure to come in.
            for (int i = 0; i < 9; ++i)
                app.main().ads().tryInterstitial();
            app.advance(std::chrono::minutes(1));
            // The one line is what the app prints at launch. Loads, shows and failures over the
            // whole minute must add nothing to it.
            EXPECT_EQ(app.console(), (std::vector<std::string> { "myApp.math_query_list:\t0" }));
            EXPECT_TRUE(app.runtime().console().diagnostics().empty());
        }
    }
}

TEST(AdStartUp, WithTheHouseNetworkAWinShowsTheLoadedAdAndTheNextWinOnlyRequests)
{
    testing_support::TestApp app;
    app::Main& main = app.main();
    // The cast is unchecked. It holds because a TestApp with default options runs on the house
    // network; with another SDK given in the options it would not.
    auto& ads = static_cast<engine::HouseAds&>(app.runtime().ads());
    app.advance(std::chrono::seconds(4));
    ASSERT_TRUE(ads.isLoaded(AdKind::Interstitial));
    // One request for the banner and one for the interstitial, both made when the network reported
    // its start.
    ASSERT_EQ(ads.requests().size(), 2u);
    // The network marks what the app asked for on every request.
    for (const auto& r : ads.requests()) {
        EXPECT_TRUE(r.childDirected);
        EXPECT_EQ(r.maxContentRating, engine::AdContentRating::G);
        EXPECT_FALSE(r.deviceId.has_value());
    }

    // Takes chances until one wins, and returns after that one has been acted on. The copy tells
    // beforehand how the draw will go, as tryInterstitial itself returns nothing to go by.
    auto win = [&] {
        for (;;) {
            engine::Random probe = main.random();
            const bool wins = probe.between(1, 3) == 1;
            main.ads().tryInterstitial();
            if (wins)
                return;
        }
    };
    win();
    EXPECT_TRUE(ads.showsInterstitial());
    // Still two: a win that shows an ad does not request the next one.
    EXPECT_EQ(ads.requests().size(), 2u);
    // The close button is there only after this delay, so an earlier tap would find nothing.
    app.advance(std::chrono::milliseconds(engine::HouseAds::kCloseDelay));
    ASSERT_TRUE(app.tapImage(engine::HouseAds::kCloseImage));

    // The ad that was shown is spent and no other was requested, so this win finds none loaded. It
    // makes the third request and shows nothing.
    win();
    EXPECT_FALSE(ads.showsInterstitial());
    ASSERT_EQ(ads.requests().size(), 3u);
    EXPECT_EQ(ads.requests().back().kind, AdKind::Interstitial);
    EXPECT_EQ(ads.requests().back().unitId, main.myApp().interstitialUnitID);

    // The longest a load can take, so the ad requested by the second win is in by now and the
    // third win can show it.
    app.advance(std::chrono::milliseconds(engine::HouseAds::kInterstitialLoadMax));
    win();
    EXPECT_TRUE(ads.showsInterstitial());
}

} // namespace
