// Quit latency of the windowed app: SIGTERM (which SDL turns into the same quit event as closing the window)
// to the process's exit, on an idle menu with the question request finished, and with it held open by a server
// that accepts and never answers. Uses a private Xvfb when there is no display. Medians.
//   build/bench/quit_bench [RUNS]
#include "bench_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// A loopback port that completes connections in the kernel's backlog and never answers them.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 16);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd { -1 };
    int m_port { 0 };
};

double quitMs(const std::string& serverUrl)
{
    const auto docs = std::filesystem::temp_directory_path() / "numbrook-bench" / "quit-documents";
    std::filesystem::create_directories(docs);
    bench::Child app = bench::spawn(NUMBROOK_BINARY, { "--server", serverUrl, "--documents", docs.string() }, true);
    if (!bench::waitForLine(app, "myApp.math_query_list:", std::chrono::seconds(10))) {
        std::fprintf(stderr, "numbrook did not start (is there a display?)\n");
        std::exit(1);
    }
    // The menu's fade, the banner and the request under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto start = bench::Clock::now();
    kill(app.pid, SIGTERM);
    bench::waitFor(app);
    return bench::msSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    bench::Display display;
    SilentServer silent;
    std::vector<double> finished, held;
    for (int i = 0; i < runs; ++i) {
        finished.push_back(quitMs("http://127.0.0.1:1"));
        held.push_back(quitMs(silent.url()));
    }
    std::printf("%-44s %8s\n", "SIGTERM to exit (median)", "ms");
    std::printf("%-44s %8.1f\n", "idle menu, request finished", bench::median(finished));
    std::printf("%-44s %8.1f\n", "idle menu, request held open by the server", bench::median(held));
    return 0;
}
