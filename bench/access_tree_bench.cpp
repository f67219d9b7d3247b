// What the accessibility tree costs: the time to build it again after each change of screen on a pupil's
// way through the app (the menu, an exercise question by question, the end dialog, the test), against a
// goal of 1 ms, and how often it is built again while the menu stands still (goal 0).
//   build/bench/access_tree_bench [ROUNDS]
#include "app/main.h"
#include "engine/access/access_tree.h"
#include "engine/ads/house_ads.h"
#include "engine/host/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 1.0;

app::Settings offline()
{
    app::Settings settings;
    settings.serverUrl = "http://127.0.0.1:1";
    return settings;
}

engine::HarnessOptions options()
{
    const auto docs = std::filesystem::temp_directory_path() / "numbrook-bench" / "access-documents";
    std::filesystem::create_directories(docs);
    engine::HarnessOptions o;
    o.surface = engine::Surface::Offscreen;
    o.device = *engine::findDeviceProfile("iphone-640x1136");
    o.resourceDir = NUMBROOK_RESOURCE_DIR;
    o.documentsDir = docs.string();
    o.epoch = 1700000000;
    o.echo = engine::Echo::Off;
    o.ads = engine::houseAds(engine::HouseAdsMode::Fail);
    return o;
}

// A tree of its own beside the runtime's, so that only its build is timed, not the app's work before it.
struct Probe {
    explicit Probe(engine::Harness& h) : harness(h), tree(h.runtime().stage(), engine::Runtime::accessFocusOf(h.runtime().keys())) {}
    double timeUpdate()
    {
        // The tree builds exactly when the stage has changed since it last looked.
        if (harness.runtime().stage().changes() != seen) {
            seen = harness.runtime().stage().changes();
            ++builds;
        }
        const auto start = Clock::now();
        tree.update(harness.runtime().clock().now());
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    engine::Harness& harness;
    engine::AccessTree tree;
    std::uint64_t seen { 0 };
    int builds { 0 };
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> changes;
    std::size_t largest = 0;
    int idleBuilds = 0;
    for (int r = 0; r < rounds; ++r) {
        engine::Harness harness(app::definition(offline()), options());
        Probe probe(harness);
        harness.advance(500);
        changes.push_back(probe.timeUpdate());  // The menu, built afresh.

        // Ten seconds of the still menu: the tree notices no change and builds nothing.
        const int before = probe.builds;
        for (int t = 0; t < 10000; t += 16) {
            harness.advance(16);
            probe.timeUpdate();
        }
        idleBuilds += probe.builds - before;

        harness.tapImage("button/btn_exec.png");
        harness.advance(500);
        changes.push_back(probe.timeUpdate());  // The first question.
        largest = std::max(largest, probe.tree.nodes().size());
        for (int i = 0; i < 15; ++i) {
            harness.tapText("Next");  // The next question, and at last the end dialog.
            changes.push_back(probe.timeUpdate());
        }
        harness.tapText("Okay");
        harness.tapText("Exit");
        harness.advance(500);
        changes.push_back(probe.timeUpdate());  // The menu again.
        harness.tapImage("button/btn_test.png");
        harness.advance(500);
        changes.push_back(probe.timeUpdate());  // The test.
    }
    const double worst = *std::max_element(changes.begin(), changes.end());
    std::printf("access tree: %zu screen changes over %d rounds, up to %zu nodes\n", changes.size(), rounds, largest);
    std::printf("  build after a change: median %.3f ms, worst %.3f ms (goal under %.1f ms): %s\n", median(changes),
                worst, kGoalMs, worst < kGoalMs ? "PASS" : "FAIL");
    std::printf("  builds in 10 s of the still menu: %d (goal 0): %s\n", idleBuilds, idleBuilds == 0 ? "PASS" : "FAIL");
    return worst < kGoalMs && idleBuilds == 0 ? 0 : 1;
}
