// Requests per second of numbrook-server against Debian's nginx serving the export of the same bank with
// tools/server/nginx/numbrook.conf, in one run, with as many nginx workers as the server has threads:
//   build/bench/server_rps_bench [--server PATH] [--seconds N] [--clients N]
// Loopback only; each side is measured twice, alternately, for N seconds by N keep-alive clients.
#include "bench/server_bench_support.h"
#include "tests/support/nginx_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    std::cout << "Bank of " << expected.size() << " bytes, " << clients << " keep-alive clients, " << threads
              << " server threads and nginx workers, " << seconds << " s per round" << std::endl;
    double ours = 0;
    double theirs = 0;
    std::size_t failed = 0;
    measureThroughput(serverPort, kTarget, clients, milliseconds(500), expected.size());
    measureThroughput(nginxPort, kTarget, clients, milliseconds(500), expected.size());
    for (int round = 0; round < 2; ++round) {
        const Throughput a = measureThroughput(serverPort, kTarget, clients, std::chrono::seconds(seconds), expected.size());
        const Throughput b = measureThroughput(nginxPort, kTarget, clients, std::chrono::seconds(seconds), expected.size());
        std::printf("round %d: numbrook-server %.0f requests/s, nginx %.0f requests/s\n", round + 1, a.perSecond, b.perSecond);
        ours += a.perSecond / 2;
        theirs += b.perSecond / 2;
        failed += a.failed + b.failed;
    }
    std::printf("numbrook-server %.0f requests/s, nginx %.0f requests/s: numbrook-server / nginx = %.2f (%zu failed)\n",
                ours, theirs, theirs > 0 ? ours / theirs : 0.0, failed);
    server.stop();
    web.stop();
    runToEnd("/bin/rm", { "-rf", work });
    return failed == 0 ? 0 : 1;
}
