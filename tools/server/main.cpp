// numbrook-server: serves the question bank to the app over HTTP, or exports it as static files.
#include "tools/server/question_bank.h"
#include "tools/server/question_server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The usage text names it.
constexpr auto kStopGrace = std::chrono::seconds(3);

const char* const kUsage =
    "Usage: numbrook-server [--bank DIR] [--listen HOST:PORT] [--export DIR]\n"
    "\n"
    "Serves GET /quizdepot/php/getcourses.php?grade=G&subject=S from a bank folder holding one question\n"
    "file per grade and subject, named <grade>-<subject>.json. Every file is checked before anything is served.\n"
    "\n"
    "  --bank DIR          the bank folder (default " NUMBROOK_BANK_DIR ")\n"
    "  --listen HOST:PORT  the address to serve on (default 127.0.0.1:8080); port 0 picks a free port\n"
    "  --export DIR        write the bank as static files for any web server, then exit:\n"
    "                      DIR/quizdepot/php/getcourses.php/grade=G&subject=S.json\n"
    "  --help              show this text\n"
    "\n"
    "Meant for loopback. A client that sends its request slowly holds one of the server's threads, so anything\n"
    "beyond loopback should reach it through a reverse proxy that buffers whole requests (nginx, for example), or\n"
    "serve the files of --export from an ordinary web server. On SIGINT or SIGTERM it stops taking connections,\n"
    "gives those under way 3 seconds, then drops the rest and exits.\n";

struct Options {
    std::string bankDir { NUMBROOK_BANK_DIR };
    std::string host { "127.0.0.1" };
    int port { 8080 };
    std::string exportDir;
    bool help { false };
};

bool parseListen(const std::string& text, Options& out)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int p = std::stoi(port);
    if (p > 65535)
        return false;
    out.host = host;
    out.port = p;
    return true;
}

bool parseOptions(int argc, char** argv, Options& out, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--bank") {
            if (!value(out.bankDir))
                return false;
        } else if (a == "--export") {
            if (!value(out.exportDir))
                return false;
        } else if (a == "--listen") {
            if (!value(v))
                return false;
            if (!parseListen(v, out)) {
                error = "--listen takes HOST:PORT, for example 127.0.0.1:8080";
                return false;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}

std::string urlHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "numbrook-server: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }

    std::vector<std::string> problems;
    const auto bank = app::QuestionBank::load(options.bankDir, problems);
    if (!bank) {
        for (const auto& p : problems)
            std::cerr << "numbrook-server: " << p << "\n";
        std::cerr << "numbrook-server: the bank has problems; nothing is served\n";
        return 1;
    }

    if (!options.exportDir.empty()) {
        std::vector<std::string> written;
        if (!bank->exportTo(options.exportDir, written, error)) {
            std::cerr << "numbrook-server: " << error << "\n";
            return 1;
        }
        for (const auto& w : written)
            std::cout << "wrote " << w << "\n";
        return 0;
    }

    // The signals are taken by one thread of ours, never by a thread of the server's pool.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    app::QuestionServer server(*bank, std::cout);
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "numbrook-server: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::string banks;
    for (const auto& [key, entry] : bank->entries())
        banks += (banks.empty() ? "" : ", ") + key + " (" + std::to_string(entry.records) + " questions)";
    std::cout << "numbrook-server: listening on http://" << urlHost(options.host) << ":" << port << " with "
              << banks << std::endl;

    // run() only returns once every connection under way has ended, which a client that dribbles its request
    // can put off for as long as it likes; after the grace the process ends without it.
    std::mutex servedMutex;
    std::condition_variable servedChanged;
    bool served = false;
    std::thread signalWatch([&] {
        const timespec pause { 0, 200 * 1000 * 1000 };
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(servedMutex);
                if (served)
                    return;
            }
            const int signal = sigtimedwait(&stopSignals, nullptr, &pause);
            if (signal != SIGINT && signal != SIGTERM)
                continue;
            std::cout << "numbrook-server: stopping (" << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ")"
                      << std::endl;
            std::unique_lock<std::mutex> lock(servedMutex);
            // A stop before the server runs would be lost.
            while (!server.isRunning() && !served) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                lock.lock();
            }
            server.stop();
            if (servedChanged.wait_for(lock, kStopGrace, [&] { return served; }))
                return;
            const std::size_t open = server.openConnections();
            std::cout << "numbrook-server: stopped, dropping " << open << " open connection"
                      << (open == 1 ? "" : "s") << " after the grace of " << kStopGrace.count() << " s"
                      << std::endl;
            std::cerr.flush();
            _exit(0);
        }
    });
    const bool ok = server.run();
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        served = true;
    }
    servedChanged.notify_all();
    signalWatch.join();
    std::cout << "numbrook-server: stopped" << std::endl;
    return ok ? 0 : 1;
}
