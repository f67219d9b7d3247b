// Frames from the tap on the exercise button to the first question, in a real SDL window: the largest gap
// between presented frames and the time to the question, with the largest working copy the app reads
// (8 MiB) against the shipped file as the floor. Each run is a process of its own, in a private Xvfb when
// there is no display:
//   build/bench/frame_gap_bench [RUNS]
#include "bench_process.h"
#include "question_file_support.h"

#include "app/bank/question_format.h"
#include "app/main.h"
#include "engine/ads/house_ads.h"
#include "engine/device/device_profile.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/host/runtime.h"
#include "engine/host/window_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kResultTag = "frame-gap-result:";
constexpr const char* kFirstQuestion = "query_no: 1, ttl_count: 1, right_count: 0, wrong_count: 0";
// The menu has faded in and settled well before this.
constexpr engine::Milliseconds kTapAfter = 1000;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The child's work: the app in a window, a tap on the exercise button once the menu stands, then every
// presented frame until the one that shows the first question.
int runChild(const std::string& documents)
{
    struct State {
        bool timerSet { false };
        std::optional<Clock::time_point> tapped;
        Clock::time_point lastFrame;
        double largestGap { 0 };
        int frames { 0 };
    };
    State state;

    app::Settings settings;
    settings.serverUrl = "http://127.0.0.1:1";
    engine::WindowOptions options;
    options.device = *engine::findDeviceProfile("iphone-640x1136");
    options.resourceDir = NUMBROOK_RESOURCE_DIR;
    options.documentsDir = documents;
    options.ads = engine::houseAds(engine::HouseAdsMode::Off);
    options.makeHttp = [](engine::EventLoop& loop) { return std::make_unique<bench::SilentHttpClient>(loop); };
    options.afterPresent = [&state](engine::Runtime& runtime) {
        const Clock::time_point now = Clock::now();
        if (!state.timerSet) {
            state.timerSet = true;
            runtime.loop().after(kTapAfter, [&state, &runtime] {
                std::optional<engine::Bounds> button;
                runtime.stage().forEachShown([&](const engine::DisplayObject& o, engine::Layer, double) {
                    if (o.kind() == engine::Kind::Image
                        && static_cast<const engine::Image&>(o).file() == "button/btn_exec.png")
                        button = o.contentBounds();
                });
                if (!button)
                    std::_Exit(3);
                state.tapped = Clock::now();
                state.lastFrame = *state.tapped;
                engine::PointerEvent p;
                p.position = button->centre();
                p.phase = engine::TouchPhase::Began;
                runtime.handlePointer(p);
                p.phase = engine::TouchPhase::Ended;
                runtime.handlePointer(p);
            });
            return;
        }
        if (!state.tapped)
            return;
        state.largestGap = std::max(state.largestGap, msBetween(state.lastFrame, now));
        state.lastFrame = now;
        ++state.frames;
        if (runtime.console().count(kFirstQuestion) > 0) {
            std::printf("\n%s %.3f %.3f %d\n", kResultTag, state.largestGap, msBetween(*state.tapped, now),
                        state.frames);
            std::fflush(stdout);
            std::_Exit(0);
        }
        if (msBetween(*state.tapped, now) > 10000)
            std::_Exit(4);
    };
    engine::runInWindow(app::definition(settings), options);
    return 5;
}

struct Run {
    double gapMs { 0 };
    double toQuestionMs { 0 };
    int frames { 0 };
};

// Starts this program again as a child and finds its result line among the app's console lines.
bool runOnce(const std::string& self, const std::string& documents, Run& run)
{
    bench::Child child = bench::spawn(self, { "--child", documents }, true);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(child.out, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    const bench::Ended ended = bench::waitFor(child);
    const std::size_t at = out.find(kResultTag);
    if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "run failed (status %d)\n", WIFEXITED(ended.status) ? WEXITSTATUS(ended.status) : -1);
        return false;
    }
    std::istringstream fields(out.substr(at + std::strlen(kResultTag)));
    fields >> run.gapMs >> run.toQuestionMs >> run.frames;
    return true;
}

struct Spread {
    double median, min, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return { v[v.size() / 2], v.front(), v.back() };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2]);
    bench::Display display;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path root = fs::temp_directory_path() / ("numbrook-frames-" + std::to_string(::getpid()));
    // The shipped file: an empty documents folder, which the app seeds from its resources.
    const fs::path shipped = root / "shipped";
    const fs::path largest = root / "largest";
    fs::create_directories(shipped);
    fs::create_directories(largest);
    const std::size_t records = bench::writeQuestionFile((largest / "p1maths.json").string(), std::numeric_limits<std::size_t>::max(),
                                                        app::QuestionFormat::kMaxFileBytes);

    std::vector<double> gaps[2], toQuestion[2];
    const fs::path folders[2] = { shipped, largest };
    // Interleaved, so that both see the same load on a shared machine.
    for (int i = 0; i < runs; ++i)
        for (int f = 0; f < 2; ++f) {
            Run run;
            if (!runOnce(self, folders[f].string(), run))
                return 1;
            gaps[f].push_back(run.gapMs);
            toQuestion[f].push_back(run.toQuestionMs);
        }

    std::printf("%d runs each, median (min-max), ms from the tap on the exercise button to the first question\n", runs);
    std::printf("%-28s | %-24s | %-24s\n", "working copy", "largest frame gap", "tap to first question");
    const char* names[2] = { "shipped file (floor)", "largest, 8 MiB" };
    for (int f = 0; f < 2; ++f) {
        const Spread g = spread(gaps[f]), q = spread(toQuestion[f]);
        std::printf("%-28s | %6.1f (%6.1f-%6.1f)    | %6.1f (%6.1f-%6.1f)\n", names[f], g.median, g.min, g.max,
                    q.median, q.min, q.max);
    }
    std::printf("(%s: %.0f KiB, %zu records)\n", names[1],
                static_cast<double>(fs::file_size(largest / "p1maths.json")) / 1024.0, records);
    const bool pass = spread(gaps[1]).max <= 50;
    std::printf("goal, no gap over 50 ms with the largest file: %s\n", pass ? "PASS" : "FAIL");
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
