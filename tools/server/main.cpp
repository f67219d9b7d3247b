// numbrook-server: serves the question bank (and, with --web, the web build) to the app over HTTP, or
// exports both as static files.
#include "engine/host/option_table.h"
#include "tools/server/question_bank.h"
#include "tools/server/question_server.h"
#include "tools/server/request_handler.h"
#include "tools/server/server_options.h"
#include "tools/server/static_site.h"

#include <sys/resource.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace server;

// Returns the process's exit code. A null site exports the bank alone. The first failure ends the
// export with 1: files written before it stay on disk, but their names are not printed.
int exportAll(const QuestionBank& bank, const StaticSite* site, const std::string& dir)
{
    std::vector<std::string> written;
    std::string error;
    // The bank last, so that its files win over any the site may hold at the same place.
    if ((site && !site->exportTo(dir, written, error)) || !bank.exportTo(dir, written, error)) {
        std::cerr << "numbrook-server: " << error << "\n";
        return 1;
    }
    for (const auto& w : written)
        std::cout << "wrote " << w << "\n";
    return 0;
}

// Every connection holds a descriptor: take what the system allows, and hold no more connections than that.
void fitDescriptorLimit(ServerLimits& limits)
{
    // Descriptors kept free for whatever is not a client connection. With maxConnections at 1000
    // the process wants 1064; if the hard limit is 512, the soft limit goes up to 512 and 448
    // connections remain.
    constexpr rlim_t kSpare = 64;
    rlimit fds {};
    if (getrlimit(RLIMIT_NOFILE, &fds) != 0)
        return;
    const rlim_t wanted = static_cast<rlim_t>(limits.maxConnections) + kSpare;
    if (fds.rlim_cur < wanted) {
        fds.rlim_cur = fds.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, fds.rlim_max);
        setrlimit(RLIMIT_NOFILE, &fds);
        // Read back because setrlimit may have failed: the limit now in force decides below, not
        // the one asked for.
        getrlimit(RLIMIT_NOFILE, &fds);
    }
    if (fds.rlim_cur < wanted) {
        // rlim_t is unsigned, so a limit of 64 or less must not reach the subtraction, which would
        // wrap to a huge count; it gives one connection instead.
        limits.maxConnections = fds.rlim_cur > kSpare ? static_cast<std::size_t>(fds.rlim_cur - kSpare) : 1;
        std::cout << "numbrook-server: the descriptor limit allows " << limits.maxConnections << " connections"
                  << std::endl;
    }
}

int serve(const QuestionBank& bank, const StaticSite* site, ServerOptions& options)
{
    // Has to come before the server is constructed, since this may lower the maxConnections it is
    // given.
    fitDescriptorLimit(options.limits);
    const RequestHandler handler(bank, site);
    QuestionServer http(handler, std::cout, options.limits);
    std::string error;
    // The port is read back from the bound socket, so if 0 was asked for, the line printed below
    // shows the one the system chose.
    const int port = http.bind(options.host, options.port, error);
    if (port < 0) {
        std::cerr << "numbrook-server: cannot listen on " << options.host << ":" << options.port << " (" << error
                  << ")\n";
        return 1;
    }
    std::string banks;
    for (const auto& [key, entry] : bank.entries())
        banks += (banks.empty() ? "" : ", ") + key + " (" + std::to_string(entry.records) + " questions)";
    // An IPv6 address needs brackets in a URL, or its colons would run into the port's: ::1
    // becomes [::1].
    const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::cout << "numbrook-server: listening on http://" << host << ":" << port << " with " << banks
              << (site ? ", and the site " + site->root() + " at /" : "") << std::endl;
    // Blocks until the server has stopped and returns how many connections were dropped when the
    // grace ran out. If there were any, the server has already logged its own closing line, so
    // this one is left out; the exit code is 0 either way.
    if (http.run() == 0)
        std::cout << "numbrook-server: stopped" << std::endl;
    return 0;
}

} // namespace

// Exits with 2 for bad options and 1 when the bank, the site, the export or the listening fails.
// The bank is loaded before either mode is chosen, so an export is held to the same checks as
// serving.
int main(int argc, char** argv)
{
    ServerOptions options = defaultServerOptions(NUMBROOK_BANK_DIR);
    std::string error;
    if (!parseServerOptions(engine::argumentWords(argc, argv), options, error)) {
        std::cerr << "numbrook-server: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << serverUsage(NUMBROOK_BANK_DIR);
        return 0;
    }

    std::vector<std::string> problems;
    const auto bank = QuestionBank::load(options.bankDir, problems);
    if (!bank) {
        for (const auto& p : problems)
            std::cerr << "numbrook-server: " << p << "\n";
        std::cerr << "numbrook-server: the bank has problems; nothing is served\n";
        return 1;
    }
    std::optional<StaticSite> site;
    // Without a web folder the first test ends the condition, and the site stays empty, which is
    // passed on as a null pointer.
    if (!options.webDir.empty() && !(site = StaticSite::open(options.webDir, error))) {
        std::cerr << "numbrook-server: " << error << "\n";
        return 1;
    }
    if (!options.exportDir.empty())
        return exportAll(*bank, site ? &*site : nullptr, options.exportDir);
    return serve(*bank, site ? &*site : nullptr, options);
}
