// Frames drawn while nothing happens: ten seconds of the idle main menu (goal 0) and ten seconds of the
// test, whose clock changes once a second (goal 10). A 60 Hz display loop runs on the manual clock and
// draws only when the stage says something changed.
//   build/bench/redraw_bench
#include "app/main.h"
#include "engine/ads/house_ads.h"
#include "engine/host/harness.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A question server address where nothing listens: benchmarks stay off the network.
app::Settings offline()
{
    app::Settings settings;
    settings.serverUrl = "http://127.0.0.1:1";
    return settings;
}

engine::HarnessOptions options(engine::HouseAdsMode ads)
{
    const auto docs = std::filesystem::temp_directory_path() / "numbrook-bench" / "redraw-documents";
    std::filesystem::create_directories(docs);
    engine::HarnessOptions o;
    o.device = *engine::findDeviceProfile("iphone-640x1136");
    o.resourceDir = NUMBROOK_RESOURCE_DIR;
    o.documentsDir = docs.string();
    o.epoch = 1700000000;
    o.echo = engine::Echo::Off;
    o.ads = engine::houseAds(ads);
    return o;
}

// Runs the display loop for `ms` and returns how many frames it drew.
int framesOver(engine::Harness& harness, int ms)
{
    engine::Runtime& rt = harness.runtime();
    const int before = rt.stage().frameCount();
    for (int t = 0; t < ms; t += 16) {
        harness.advance(16);
        if (rt.stage().needsRedraw())
            rt.drawFrame();
    }
    return rt.stage().frameCount() - before;
}

void IdleMenu(benchmark::State& state)
{
    for (auto _ : state) {
        engine::Harness harness(app::definition(offline()), options(engine::HouseAdsMode::Live));
        framesOver(harness, 5000);  // The fade-in and the banner's arrival.
        state.counters["redraws_in_10s"] = framesOver(harness, 10000);
    }
}
BENCHMARK(IdleMenu)->Unit(benchmark::kMillisecond)->Iterations(3);

void RunningTest(benchmark::State& state)
{
    for (auto _ : state) {
        // No ads: a full-screen ad over the test would add frames of its own.
        engine::Harness harness(app::definition(offline()), options(engine::HouseAdsMode::Fail));
        framesOver(harness, 5000);
        harness.tapImage("button/btn_test.png");
        framesOver(harness, 1000);  // The fade and the first question.
        state.counters["redraws_in_10s"] = framesOver(harness, 10000);
    }
}
BENCHMARK(RunningTest)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
