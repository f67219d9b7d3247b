// Start-up to the first menu frame saved as a PNG, whole programs from exec to exit: numbrook headless on
// iphone-640x1136 against the bare SDL yardstick. Medians of wall time and peak resident memory.
//   build/bench/startup_bench [RUNS]
#include "bench_process.h"

#include <cstdio>
#include <fstream>

namespace {

struct Figures {
    double ms;
    double mib;
};

Figures measure(const std::string& program, const std::vector<std::string>& args, int runs)
{
    std::vector<double> times;
    std::vector<long> peaks;
    for (int i = 0; i < runs; ++i) {
        const auto start = bench::Clock::now();
        bench::Child child = bench::spawn(program, args);
        const bench::Ended ended = bench::waitFor(child);
        const double ms = bench::msSince(start);
        if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0) {
            std::fprintf(stderr, "%s failed\n", program.c_str());
            std::exit(1);
        }
        times.push_back(ms);
        peaks.push_back(ended.maxRssKb);
    }
    return { bench::median(times), bench::median(peaks) / 1024.0 };
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    const auto dir = std::filesystem::temp_directory_path() / "numbrook-bench" / "startup";
    std::filesystem::create_directories(dir / "documents");
    const std::string script = (dir / "first-frame.play").string();
    // The menu's fade-in takes 400 ms of the manual clock.
    std::ofstream(script) << "wait 500\nshot menu.png\nquit\n";

    // Warm the page cache first, so both programs read their files from memory.
    measure(NUMBROOK_BINARY, { "--headless", "--epoch", "1700000000", "--server", "http://127.0.0.1:1", "--documents",
                               (dir / "documents").string(), "--shots", dir.string(), "--script", script }, 2);
    measure(BARE_SDL_BINARY, { NUMBROOK_RESOURCE_DIR, (dir / "bare.png").string() }, 2);

    Figures bare {}, app {};
    // Alternating halves, so that a change in the machine's load falls on both.
    for (int half = 0; half < 2; ++half) {
        const Figures b = measure(BARE_SDL_BINARY, { NUMBROOK_RESOURCE_DIR, (dir / "bare.png").string() }, runs / 2 + 1);
        const Figures a = measure(NUMBROOK_BINARY, { "--headless", "--epoch", "1700000000", "--server", "http://127.0.0.1:1",
                                                     "--documents", (dir / "documents").string(), "--shots", dir.string(),
                                                     "--script", script }, runs / 2 + 1);
        bare = { bare.ms + b.ms / 2, bare.mib + b.mib / 2 };
        app = { app.ms + a.ms / 2, app.mib + a.mib / 2 };
    }
    std::printf("%-34s %8s %10s\n", "program (median)", "wall ms", "peak MiB");
    std::printf("%-34s %8.1f %10.1f\n", "bare SDL: fonts, image, line, PNG", bare.ms, bare.mib);
    std::printf("%-34s %8.1f %10.1f\n", "numbrook: menu frame to PNG", app.ms, app.mib);
    std::printf("%-34s %7.2fx %9.2fx\n", "ratio", app.ms / bare.ms, app.mib / bare.mib);
    return 0;
}
