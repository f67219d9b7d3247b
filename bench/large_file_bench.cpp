// Large question files: launch, enter the exercise and reach its first question with a working copy of
// 10,000, 100,000 and 1,000,000 records, against reading the same file and parsing it with nlohmann::json.
// Each run is a process of its own, so that its peak memory is its own.
//   build/bench/large_file_bench [RUNS]
#include "question_file_support.h"

#include "app/main.h"
#include "engine/device/device_profile.h"
#include "engine/host/harness.h"
#include "engine/net/http_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The child's work. Prints the milliseconds to its goal and, for the app, the milliseconds its exit took.
int runChild(const std::string& what, const std::string& documents)
{
    const auto start = Clock::now();
    if (what == "yardstick") {
        std::ifstream in(documents + "/p1maths.json", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const nlohmann::json list = nlohmann::json::parse(text);
        std::printf("%.3f %zu\n", msSince(start), list.size());
        std::fflush(stdout);
        std::_Exit(0);
    }
    app::Settings settings;
    settings.serverUrl = "http://127.0.0.1:1";
    // The app reads at most what a download can bring (8 MiB, some 80,000 such records); the larger lists
    // are measured all the same, to see how the cost grows.
    settings.questionFileBytes = std::size_t(1) << 30;
    engine::HarnessOptions options;
    options.device = *engine::findDeviceProfile("iphone-640x1136");
    options.resourceDir = NUMBROOK_RESOURCE_DIR;
    options.documentsDir = documents;
    options.epoch = 1700000000;
    options.makeHttp = [](engine::EventLoop& loop) { return std::make_unique<bench::SilentHttpClient>(loop); };
    auto harness = std::make_unique<engine::Harness>(app::definition(settings), options);
    harness->advance(500);  // The menu's fade-in.
    if (!harness->tapImage("button/btn_exec.png"))
        return 3;
    harness->advance(400);  // The exercise's fade-in; the quiz starts when it has appeared.
    const double toQuestion = msSince(start);
    if (harness->console().count("query_no: 1, ttl_count: 1, right_count: 0, wrong_count: 0") != 1
        || harness->console().count("question file unusable, using the shipped questions") != 0)
        return 4;
    const auto exitStart = Clock::now();
    harness.reset();
    std::printf("%.3f %.3f\n", toQuestion, msSince(exitStart));
    std::fflush(stdout);
    std::_Exit(0);
}

struct Run {
    double ms { 0 };
    double exitMs { 0 };
    double peakMiB { 0 };
};

// Starts this program again as a child and reads what it reports.
bool runOnce(const std::string& self, const std::string& what, const std::string& documents, Run& run)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(self.c_str(), self.c_str(), "--child", what.c_str(), documents.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s run failed (status %d)\n", what.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    std::istringstream fields(out);
    fields >> run.ms >> run.exitMs;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double ms, exitMs, peakMiB;
};

bool measure(const std::string& self, const std::string& what, const std::string& documents, int runs, Figures& f)
{
    std::vector<double> ms, exitMs, peak;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!runOnce(self, what, documents, run))
            return false;
        ms.push_back(run.ms);
        exitMs.push_back(run.exitMs);
        peak.push_back(run.peakMiB);
    }
    f = { median(ms), median(exitMs), median(peak) };
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path documents = fs::temp_directory_path() / ("numbrook-large-" + std::to_string(::getpid()));

    std::printf("%-9s %9s | %-18s | %-18s | %-13s | %s\n", "records", "file MiB", "yardstick ms / MiB",
                "numbrook ms / MiB", "ratio ms/MiB", "exit ms");
    int failures = 0;
    for (const std::size_t records : { 10000u, 100000u, 1000000u }) {
        fs::create_directories(documents);
        const std::string file = (documents / "p1maths.json").string();
        bench::writeQuestionFile(file, records);
        Figures yard {}, app {};
        const int n = records >= 1000000 ? std::max(1, runs / 2) : runs;
        if (!measure(self, "yardstick", documents.string(), n, yard) || !measure(self, "numbrook", documents.string(), n, app)) {
            ++failures;
            continue;
        }
        std::printf("%-9zu %9.1f | %8.0f / %7.1f | %8.0f / %7.1f | %5.2f / %5.2f | %7.1f\n", records,
                    static_cast<double>(fs::file_size(file)) / 1048576.0, yard.ms, yard.peakMiB, app.ms, app.peakMiB,
                    app.ms / yard.ms, app.peakMiB / yard.peakMiB, app.exitMs);
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(documents, ec);
    return failures == 0 ? 0 : 1;
}
