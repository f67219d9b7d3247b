// The static export served by Debian's nginx with the configuration the README gives: the app's download
// lands from it, a malformed query gets 400 and an unknown bank 404, and the web build comes with it,
// gzip-compressed where the client takes it, with the same cache lifetimes as numbrook-server gives.
#include "tests/support/child_process.h"
#include "tests/support/nginx_config.h"
#include "tests/support/raw_client.h"
#include "tests/support/test_app.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Runs numbrook-server once with --export to fill a folder, then starts nginx over that folder and
// asks it for files in two ways. TestApp downloads through its server URL as the app does, while
// raw requests go out through get and come back as whole answers for headerIn and bodyOf to take
// apart. The export must have succeeded before nginx starts, and nginx must be ready before either
// kind of request. The README comparison stands apart and needs no nginx, so it runs even where
// the other test is skipped.
const std::string kSourceDir = NUMBROOK_SOURCE_DIR;
const std::string kBankDir = kSourceDir + "/tools/server/bank";
const std::string kPath = "/quizdepot/php/getcourses.php";

// nginx on a loopback port over an export folder, stopped (workers and all) at the end.
class Nginx {
public:
    // Members are initialised in the order they are declared, not as listed here: m_work, m_port,
    // then m_process. The lambda relies on that, since it writes the folder and the port into the
    // configuration before the process starts.
    Nginx(const std::string& program, const std::string& exportDir)
        : m_port(freeLoopbackPort()), m_process(program, [&] {
              // The stream is a temporary, so the file is flushed and closed at the end of this
              // statement, before nginx can read it.
              std::ofstream(m_work.path() + "/nginx.conf") << nginxConfig(m_work.path(), exportDir, m_port, 1);
              return nginxArguments(m_work.path());
          }())
    {
        // A started process may not be listening yet, so this tries to connect until it works or
        // 20 seconds pass. Failure leaves m_ready false rather than throwing, so a test must check
        // ready() before it sends anything.
        m_ready = waitUntil([&] {
            const int fd = connectFrom("127.0.0.1", m_port);
            if (fd >= 0)
                close(fd);
            return fd >= 0;
        }, std::chrono::seconds(20));
    }
    ~Nginx()
    {
        // This body runs before the members are destroyed, so the folder with the configuration
        // and the log still exists while nginx shuts down.
        m_process.signal(SIGTERM);
        m_process.wait(std::chrono::seconds(10));
    }
    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    std::string log() const { return readWhole(m_work.path() + "/error.log"); }

private:
    // Must stay declared before m_process: it is then created before the process and removed after
    // it.
    TempDir m_work;
    int m_port;
    ChildProcess m_process;
    bool m_ready { false };
};

// The extra headers are pasted in as they are, so each must end with its own "\r\n". "Connection:
// close" makes nginx end the connection after this one answer, which HTTP/1.1 would otherwise keep
// open.
std::string get(int port, const std::string& target, const std::string& headers = "")
{
    return rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Connection: close\r\n\r\n");
}

// The value of a header in an answer, "" when it has none.
std::string headerIn(const std::string& answer, const std::string& name)
{
    // Keeps the line break that ends the last header, so that every header value is followed by
    // "\r\n". In an answer without a blank line, npos + 2 wraps round to 1, the head is at most
    // one character and the result is "".
    const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
    // The leading line break ties the match to the start of a line, so the name is not found
    // inside another header's name or value. The comparison is case-sensitive.
    const auto at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "";
    // Skips the line break, the name and ": ". In "HTTP/1.1 200 OK\r\nETag: x", at is 15, so the
    // value starts at 15 + 4 + 4 = 23.
    const auto start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

std::string bodyOf(const std::string& answer)
{
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

TEST(NginxExport, TheReadmeShowsTheTestedConfigurationWordForWord)
{
    const std::string conf = readWhole(kSourceDir + "/tools/server/nginx/numbrook.conf");
    // Without this an unreadable or empty file would pass, because an empty string is found in any
    // text.
    ASSERT_FALSE(conf.empty());
    // The README shows it indented as a code block.
    std::string indented;
    std::size_t start = 0;
    while (start < conf.size()) {
        const auto end = conf.find('\n', start);
        const std::string line = conf.substr(start, end - start);
        // Empty lines stay empty instead of becoming four spaces, so the README must not have
        // trailing blanks there.
        indented += (line.empty() ? "" : "    " + line) + "\n";
        // A final newline puts start at conf.size() and ends the loop without adding an extra
        // empty line.
        start = end == std::string::npos ? conf.size() : end + 1;
    }
    EXPECT_NE(readWhole(kSourceDir + "/README.md").find(indented), std::string::npos)
        << "README.md must quote tools/server/nginx/numbrook.conf as it is";
}

TEST(NginxExport, TheAppsDownloadLandsFromNginxServingTheExport)
{
    const std::string program = nginxProgram();
    if (program.empty())
        GTEST_SKIP() << "nginx is not installed; scripts/install-deps.sh installs it";
    TempDir site;
    std::ofstream(site.path() + "/index.html") << "<html>numbrook</html>";
    // The .gz files hold plain words, not gzip data. The raw client does not decode, so the body
    // alone tells which of the two files nginx chose.
    std::ofstream(site.path() + "/index.html.gz") << "gzip of the page";
    std::ofstream(site.path() + "/numbrook.wasm") << "wasm";
    std::ofstream(site.path() + "/numbrook.0123abcd.js") << "script";
    std::ofstream(site.path() + "/numbrook.0123abcd.js.gz") << "gzip of the script";
    TempDir exported;
    const auto result = runProgram(NUMBROOK_SERVER_BINARY,
                                   { "--bank", kBankDir, "--web", site.path(), "--export", exported.path() });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Nginx nginx(program, exported.path());
    ASSERT_TRUE(nginx.ready()) << nginx.log();
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port());

    TestAppOptions options;
    options.settings.serverUrl = base;
    TestApp app(options);
    ASSERT_TRUE(app.harness().settle(std::chrono::seconds(10)));
    const auto bank = nlohmann::json::parse(readWhole(kBankDir + "/1-M.json"));
    // The app's own count and its stored list must both match the bank file, which shows that the
    // download was complete and was saved.
    EXPECT_EQ(app.harness().console().count("Total Question:\t" + std::to_string(bank.size())), 1);
    EXPECT_EQ(listOrEmpty(app.main().store().load()), compact(bank));

    struct Case {
        std::string target;
        int status;
    };
    // A grade that tries to climb out of the folder is malformed, plain or percent-encoded, and
    // gets 400. A well-formed pair with no bank gets 404.
    const std::vector<Case> cases = {
        { kPath + "?grade=1&subject=M", 200 },
        { kPath + "?grade=1", 400 },
        { kPath + "?grade=../1&subject=M", 400 },
        { kPath + "?grade=%2e%2e&subject=M", 400 },
        { kPath, 400 },
        { kPath + "?grade=2&subject=M", 404 },
        { kPath + "?grade=1&subject=E", 404 },
    };
    for (const auto& c : cases) {
        const std::string answer = get(nginx.port(), c.target);
        // Twelve characters cover the version and the code, as in "HTTP/1.1 404".
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.target << "\n" << answer.substr(0, 200);
    }
    const std::string served = get(nginx.port(), kPath + "?grade=1&subject=M");
    EXPECT_NE(served.find("Content-Type: application/json\r\n"), std::string::npos) << served.substr(0, 300);
    EXPECT_EQ(bodyOf(served), readWhole(kBankDir + "/1-M.json"));

    // The web build beside it, from the same origin.
    const std::string page = get(nginx.port(), "/");
    EXPECT_EQ(bodyOf(page), "<html>numbrook</html>");
    const std::string wasm = get(nginx.port(), "/numbrook.wasm");
    EXPECT_NE(wasm.find("Content-Type: application/wasm\r\n"), std::string::npos) << wasm.substr(0, 300);

    // The export's compressed copies, to a client that takes them; and the lifetimes by name.
    struct Served {
        std::string target;
        std::string acceptEncoding;
        std::string body;
        std::string cacheControl;
    };
    // The site has no .br copies, so "gzip, br" gets gzip. A client that rules gzip out with q=0
    // gets the plain page, and so does one that asks for the wasm file, which has no copy. Only
    // the script with the hash in its name may be cached for a year (365 * 86400 = 31536000
    // seconds).
    const std::vector<Served> files = {
        { "/", "gzip, br", "gzip of the page", "no-cache" },
        { "/index.html", "br;q=1, gzip;q=0", "<html>numbrook</html>", "no-cache" },
        { "/index.html", "", "<html>numbrook</html>", "no-cache" },
        { "/numbrook.0123abcd.js", "gzip", "gzip of the script", "public, max-age=31536000, immutable" },
        { "/numbrook.wasm", "gzip", "wasm", "no-cache" },
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.target + " " + c.acceptEncoding);
        const std::string answer
            = get(nginx.port(), c.target, c.acceptEncoding.empty() ? "" : "Accept-Encoding: " + c.acceptEncoding + "\r\n");
        EXPECT_EQ(bodyOf(answer), c.body);
        // The expected coding follows from the expected body: the texts that begin with "gzip of"
        // are those of the .gz files.
        EXPECT_EQ(headerIn(answer, "Content-Encoding"), c.body.rfind("gzip of", 0) == 0 ? "gzip" : "");
        EXPECT_EQ(headerIn(answer, "Cache-Control"), c.cacheControl);
        EXPECT_EQ(headerIn(answer, "X-Content-Type-Options"), "nosniff");
        const std::string tag = headerIn(answer, "ETag");
        ASSERT_FALSE(tag.empty());
        // Sends the same Accept-Encoding again, so that the tag is compared with the same copy it
        // came from.
        const std::string again = get(nginx.port(), c.target,
                                      "If-None-Match: " + tag + "\r\n"
                                          + (c.acceptEncoding.empty() ? "" : "Accept-Encoding: " + c.acceptEncoding + "\r\n"));
        EXPECT_EQ(again.substr(0, 12), "HTTP/1.1 304");
    }
    EXPECT_EQ(headerIn(get(nginx.port(), kPath + "?grade=1&subject=M"), "X-Content-Type-Options"), "nosniff");
}

} // namespace
