// Wake-ups of all threads of the windowed app on an idle menu: the sum of every thread's context switches
// over a few seconds, once the fade, the banner and the question request are over. Uses a private Xvfb when
// there is no display.
//   build/bench/idle_wakeups_bench [SECONDS]
#include "bench_process.h"

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    bench::Display display;
    const auto docs = std::filesystem::temp_directory_path() / "numbrook-bench" / "idle-documents";
    std::filesystem::create_directories(docs);
    // Nothing listens on port 1: the request ends at once with "Network error!".
    bench::Child app = bench::spawn(NUMBROOK_BINARY, { "--server", "http://127.0.0.1:1", "--documents", docs.string() }, true);
    if (!bench::waitForLine(app, "Network error!", std::chrono::seconds(10))) {
        std::fprintf(stderr, "numbrook did not start (is there a display?)\n");
        kill(app.pid, SIGKILL);
        bench::waitFor(app);
        return 1;
    }
    // The banner arrives about two seconds after start-up; its next refresh is a minute later.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const bench::Switches before = bench::contextSwitches(app.pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const bench::Switches after = bench::contextSwitches(app.pid);
    kill(app.pid, SIGTERM);
    bench::waitFor(app);
    const long wakeUps = bench::wakeUpsBetween(before, after);
    std::printf("idle menu, %d s: %ld wake-ups of %zu threads (%.1f a second)\n", seconds, wakeUps, after.size(),
                static_cast<double>(wakeUps) / seconds);
    return 0;
}
