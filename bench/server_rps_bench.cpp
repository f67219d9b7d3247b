// Requests per second and the 99th-percentile latency of numbrook-server against Debian's nginx serving the
// export of the same bank with tools/server/nginx/numbrook.conf, in one run, with as many nginx workers as
// the server has threads, both logging every request:
//   build/bench/server_rps_bench [--server PATH] [--seconds N] [--clients N]
// Loopback only; in each mode (keep-alive, and a new connection per request with Connection: close) each
// side is measured twice, alternately, for N seconds by N clients. Goal: at least nginx's requests a second
// and at most its p99, in both modes.
#include "bench/server_bench_support.h"
#include "tests/support/loopback_connect.h"
#include "tests/support/nginx_config.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

using namespace bench;
using std::chrono::milliseconds;

const std::string kTarget = "/quizdepot/php/getcourses.php?grade=1&subject=M";

std::string makeTempDir()
{
    char name[] = "/tmp/numbrook-rps-XXXXXX";
    if (!mkdtemp(name))
        return "";
    // Run as root, nginx serves as nobody, who must be able to read the export.
    chmod(name, 0755);
    return name;
}

using Clock = std::chrono::steady_clock;

enum class Mode { KeepAlive, Close };

struct Load {
    double perSecond { 0 };
    double p99Ms { 0 };
    std::size_t answered { 0 };
    std::size_t failed { 0 };
};

// `clients` threads ask one after another for `duration`, each on one keep-alive connection or on a new
// connection per request; a request's time runs from its connect (or its send) to the last byte of its answer.
Load measure(int port, Mode mode, std::size_t clients, std::chrono::milliseconds duration, std::size_t bodyBytes)
{
    const std::string request = "GET " + kTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                + (mode == Mode::Close ? "Connection: close\r\n" : "") + "\r\n";
    std::atomic<bool> go { false };
    std::atomic<std::size_t> failed { 0 };
    std::vector<std::vector<float>> times(clients);
    std::vector<std::thread> threads;
    Clock::time_point end;
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            auto& mine = times[c];
            mine.reserve(1 << 20);
            while (!go)
                std::this_thread::yield();
            int fd = -1;
            std::string pending;
            while (Clock::now() < end) {
                const auto start = Clock::now();
                if (fd < 0) {
                    fd = testing_support::connectLoopback(port);
                    pending.clear();
                }
                const HttpAnswer a = fd < 0 || send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0
                                         ? HttpAnswer {}
                                         : readAnswer(fd, pending, std::chrono::seconds(5));
                if (a.complete && a.status == 200 && a.body.size() == bodyBytes) {
                    mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
                } else if (mode == Mode::Close || a.status != 0 || !pending.empty()) {
                    // A keep-alive connection that the server ends after some requests (nginx: 1000) is not a
                    // failure; a wrong or partial answer is.
                    ++failed;
                }
                if (mode == Mode::Close || !a.complete) {
                    if (fd >= 0)
                        close(fd);
                    fd = -1;
                }
            }
            if (fd >= 0)
                close(fd);
        });
    }
    const auto start = Clock::now();
    end = start + duration;
    go = true;
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    for (const auto& t : times)
        all.insert(all.end(), t.begin(), t.end());
    Load load;
    load.answered = all.size();
    load.failed = failed;
    load.perSecond = static_cast<double>(all.size()) / seconds;
    if (!all.empty()) {
        const auto at = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 99 / 100);
        std::nth_element(all.begin(), at, all.end());
        load.p99Ms = *at;
    }
    return load;
}

bool answersWhole(int port, const std::string& expected)
{
    for (int i = 0; i < 100; ++i) {
        const HttpAnswer a = getOnce(port, kTarget, milliseconds(1000));
        if (a.complete && a.status == 200 && a.body == expected)
            return true;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string serverPath = NUMBROOK_SERVER_BINARY;
    int seconds = 3;
    std::size_t clients = 8;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--server" && i + 1 < argc)
            serverPath = argv[++i];
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::clamp(std::atoi(argv[++i]), 1, 60);
        else if (a == "--clients" && i + 1 < argc)
            clients = static_cast<std::size_t>(std::clamp(std::atoi(argv[++i]), 1, 256));
        else {
            std::cerr << "Usage: server_rps_bench [--server PATH] [--seconds N] [--clients N]\n";
            return 2;
        }
    }
    const std::string nginx = testing_support::nginxProgram();
    if (nginx.empty()) {
        std::cerr << "server_rps_bench: nginx is not installed (scripts/install-deps.sh installs it)\n";
        return 2;
    }
    const std::string bankDir = NUMBROOK_BANK_DIR;
    const std::string expected = readWhole(bankDir + "/1-M.json");
    const std::string work = makeTempDir();
    const std::string exportDir = work + "/export";
    if (work.empty() || runToEnd(NUMBROOK_SERVER_BINARY, { "--bank", bankDir, "--export", exportDir }) != 0) {
        std::cerr << "server_rps_bench: the export failed\n";
        return 1;
    }
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const int nginxPort = testing_support::freeLoopbackPort();
    std::ofstream(work + "/nginx.conf") << testing_support::nginxConfig(work, exportDir, nginxPort, static_cast<int>(threads));
    Program web(nginx, testing_support::nginxArguments(work));
    Program server(serverPath, { "--bank", bankDir, "--listen", "127.0.0.1:0", "--threads", std::to_string(threads) });
    const std::string line = server.waitForLine("listening on http://127.0.0.1:", milliseconds(10000));
    const int serverPort = line.empty() ? -1 : std::atoi(line.c_str() + line.find("127.0.0.1:") + 10);
    if (serverPort < 0 || !answersWhole(serverPort, expected) || !answersWhole(nginxPort, expected)) {
        std::cerr << "server_rps_bench: a server did not answer with the bank\n";
        return 1;
    }
    std::cout << "Bank of " << expected.size() << " bytes, " << clients << " clients, " << threads
              << " server threads and nginx workers, " << seconds << " s per round" << std::endl;
    std::size_t failed = 0;
    bool met = true;
    for (const Mode mode : { Mode::KeepAlive, Mode::Close }) {
        const char* name = mode == Mode::KeepAlive ? "keep-alive" : "Connection: close";
        measure(serverPort, mode, clients, milliseconds(500), expected.size());
        measure(nginxPort, mode, clients, milliseconds(500), expected.size());
        Load ours;
        Load theirs;
        for (int round = 0; round < 2; ++round) {
            const Load a = measure(serverPort, mode, clients, std::chrono::seconds(seconds), expected.size());
            const Load b = measure(nginxPort, mode, clients, std::chrono::seconds(seconds), expected.size());
            std::printf("%s, round %d: numbrook-server %.0f requests/s, p99 %.3f ms; nginx %.0f requests/s, p99 %.3f ms\n",
                        name, round + 1, a.perSecond, a.p99Ms, b.perSecond, b.p99Ms);
            ours.perSecond += a.perSecond / 2;
            ours.p99Ms += a.p99Ms / 2;
            theirs.perSecond += b.perSecond / 2;
            theirs.p99Ms += b.p99Ms / 2;
            failed += a.failed + b.failed;
        }
        const double rate = theirs.perSecond > 0 ? ours.perSecond / theirs.perSecond : 0.0;
        const double p99 = theirs.p99Ms > 0 ? ours.p99Ms / theirs.p99Ms : 0.0;
        const bool pass = rate >= 1.0 && p99 <= 1.0;
        met = met && pass;
        std::printf("%s  %s: numbrook-server %.0f requests/s against nginx %.0f (%.2fx), p99 %.3f ms against %.3f ms (%.2fx)\n",
                    pass ? "PASS" : "FAIL", name, ours.perSecond, theirs.perSecond, rate, ours.p99Ms, theirs.p99Ms, p99);
    }
    std::printf("%zu failed requests\n", failed);
    server.stop();
    web.stop();
    runToEnd("/bin/rm", { "-rf", work });
    return failed == 0 && met ? 0 : 1;
}
