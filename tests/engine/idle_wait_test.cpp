// How long the window loop may sleep: a frame's time while something animates, until the next timer,
// and with nothing due no limit at all.
#include "engine/ads/house_ads.h"
#include "engine/host/runtime.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::TestApp;
using testing_support::TestAppOptions;

TEST(IdleWait, AFrameWhileFadingTheNextTimerWhenOneIsDueElseNoLimit)
{
    TestAppOptions options;
    options.ads = engine::houseAds(engine::HouseAdsMode::Off);
    TestApp app(options);
    engine::Runtime& rt = app.runtime();
    // The menu's fade-in is under way.
    rt.drawFrame();
    EXPECT_EQ(rt.idleWait(), 16);

    app.advance(1000ms);
    rt.drawFrame();
    EXPECT_EQ(rt.idleWait(), engine::kWaitForever);

    rt.loop().after(2500, [] {});
    EXPECT_EQ(rt.idleWait(), 2500);
    app.advance(1000ms);
    EXPECT_EQ(rt.idleWait(), 1500);
    app.advance(1500ms);
    rt.drawFrame();
    EXPECT_EQ(rt.idleWait(), engine::kWaitForever);
}

TEST(IdleWait, AShownBannerWakesTheLoopOnlyForItsRefresh)
{
    TestAppOptions options;
    options.ads = engine::houseAds(engine::HouseAdsMode::Live);
    TestApp app(options);
    engine::Runtime& rt = app.runtime();
    app.advance(5000ms);
    rt.drawFrame();
    const engine::Milliseconds wait = rt.idleWait();
    EXPECT_GT(wait, 50000);
    EXPECT_LE(wait, engine::HouseAds::kBannerRefresh);
}

} // namespace
