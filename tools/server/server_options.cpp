// The option table of numbrook-server.
#include "tools/server/server_options.h"

#include "engine/host/option_table.h"

#include <algorithm>
#include <thread>

namespace server {

namespace {

// Splits HOST:PORT into its parts and checks each before either output is touched, so a refused
// value leaves `host` and `port` as they were.
bool parseListen(const std::string& text, std::string& host, int& port)
{
    // The last colon is the separator, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080". A colon in first place means an empty host, which is
    // refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string h = text.substr(0, colon);
    // The brackets only mark off an IPv6 host and are dropped, so "[::1]" becomes "::1"; a bare
    // "[]" is too short and stays as it is.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    const std::string p = text.substr(colon + 1);
    // One to five digits and nothing else, so std::stoi can neither throw nor overflow: the most
    // it sees is 99999, which the range check then refuses. Port 0 passes.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int number = std::stoi(p);
    if (number > 65535)
        return false;
    host = h;
    port = number;
    return true;
}

// A whole number from `low` to `high`.
bool parseCount(const std::string& text, long low, long high, long& out)
{
    // Nine digits at most keep the value under 10^9, which fits even a 32-bit long, so std::stol
    // cannot throw. Signs and spaces are refused too, and leading zeros count towards the nine.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Written even when the range check fails, so `out` means something only after a true result.
    out = std::stol(text);
    return out >= low && out <= high;
}

// The rows' setters hold references into `out`, so it must outlive the table. The defaults in the
// help texts are read while the table is built, before a setter can change them.
std::vector<engine::OptionSpec> optionTable(ServerOptions& out, const std::string& defaultBankDir)
{
    // The inner lambda refers to the caller's string, not to the parameter, so it stays valid
    // after `into` returns.
    auto into = [](std::string& field) {
        return [&field](const std::string& value, std::string&) {
            field = value;
            return true;
        };
    };
    // Makes a setter that calls `store` only with a number in range, so the casts to std::size_t
    // in the rows never meet a negative one. "--threads 0" stores nothing and reports "--threads
    // takes a whole number from 1 to 64".
    auto count = [](const char* name, long low, long high, auto store) {
        return [=](const std::string& value, std::string& error) {
            long n = 0;
            if (!parseCount(value, low, high, n)) {
                error = std::string(name) + " takes a whole number from " + std::to_string(low) + " to "
                        + std::to_string(high);
                return false;
            }
            store(n);
            return true;
        };
    };
    const auto& d = out.limits;
    return {
        { "--bank", "DIR", "the bank folder (default " + defaultBankDir + ")", into(out.bankDir) },
        { "--listen", "HOST:PORT", "the address to serve on (default 127.0.0.1:8080); port 0 picks a free port",
          [&out](const std::string& value, std::string& error) {
              if (parseListen(value, out.host, out.port))
                  return true;
              error = "--listen takes HOST:PORT, for example 127.0.0.1:8080";
              return false;
          } },
        { "--web", "DIR", "also serve the static files of DIR at / (index.html for /), for the web build",
          into(out.webDir) },
        { "--export", "DIR",
          "write the bank as static files for any web server, then exit:\n"
          "DIR/quizdepot/php/getcourses.php/grade=G&subject=S.json (and the files of --web)",
          into(out.exportDir) },
        { "--max-connections", "N",
          "connections held at once (default " + std::to_string(d.maxConnections) + "); more get 503",
          count("--max-connections", 1, 1000000, [&out](long n) { out.limits.maxConnections = static_cast<std::size_t>(n); }) },
        { "--max-per-address", "N",
          "connections held at once from one client address (default " + std::to_string(d.maxPerAddress) + ")",
          count("--max-per-address", 1, 1000000, [&out](long n) { out.limits.maxPerAddress = static_cast<std::size_t>(n); }) },
        { "--request-timeout", "S",
          "seconds a connection may take to send a whole request, waiting included (default "
              + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d.connection.requestTime).count()) + ")",
          count("--request-timeout", 1, 3600,
                [&out](long n) { out.limits.connection.requestTime = std::chrono::seconds(n); }) },
        { "--threads", "N", "threads that serve the connections (default: one per core, up to 4)",
          count("--threads", 1, 64, [&out](long n) { out.limits.threads = static_cast<std::size_t>(n); }) },
        { "--help", "", "show this text",
          [&out](const std::string&, std::string&) {
              out.help = true;
              return true;
          },
          "-h" },
    };
}

} // namespace

ServerOptions defaultServerOptions(const std::string& bankDir)
{
    ServerOptions options;
    options.bankDir = bankDir;
    // hardware_concurrency() may return 0 when the count is unknown, and the clamp makes that 1;
    // 16 cores give 4. The explicit type is needed because the arguments differ in type.
    options.limits.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    return options;
}

// `out` must come in holding the defaults, as an option that is not given leaves its field alone.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& out, std::string& error)
{
    const std::string defaultBankDir = out.bankDir;
    return engine::parseOptions(args, optionTable(out, defaultBankDir), error);
}

std::string serverUsage(const std::string& defaultBankDir)
{
    // The table needs an object to bind its setters to and to read the defaults from; this one
    // lives just long enough for the help text.
    ServerOptions scratch = defaultServerOptions(defaultBankDir);
    // The 16 KB and the 3 seconds below are fixed text, not taken from `scratch`, so a change to
    // those limits, such as ServerLimits::stopGrace, must be repeated here by hand.
    return "Usage: numbrook-server [--bank DIR] [--listen HOST:PORT] [--web DIR] [--export DIR] [options]\n"
           "\n"
           "Serves GET /quizdepot/php/getcourses.php?grade=G&subject=S from a bank folder holding one question\n"
           "file per grade and subject, named <grade>-<subject>.json. Every file is checked before anything is served.\n"
           "\n"
           + engine::optionHelp(optionTable(scratch, defaultBankDir), 24)
           + "\n"
             "Each connection has a deadline for its whole request, 16 KB for its headers (beyond them: 431) and a\n"
             "small fixed share of memory, so slow or greedy clients cannot starve the rest. Beyond one machine, serve\n"
             "the files of --export from any web server or CDN, or put several servers behind a reverse proxy.\n"
             "On SIGINT or SIGTERM it stops taking connections, closes the idle ones, gives the requests under way\n"
             "3 seconds, then drops the rest and exits.\n";
}

} // namespace server
