// numbrook-server --web: the site's files at /, with the right types, and never anything outside the
// folder, however the path is dressed up; and the export that takes the site along.
#include "tests/support/child_process.h"
#include "tests/support/raw_client.h"
#include "tests/support/test_app.h"
#include "tools/server/question_bank.h"
#include "tools/server/request_handler.h"
#include "tools/server/static_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string kBankDir = std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank";

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A site beside a secret, with links that lead in and out of it.
class SiteFixture {
public:
    SiteFixture()
    {
        const fs::path root = m_dir.path();
        writeFile(root / "secret.txt", "SECRET");
        writeFile(root / "site" / "index.html", "<html>home</html>");
        writeFile(root / "site" / "numbrook.js", "js");
        writeFile(root / "site" / "numbrook.wasm", std::string("\0asm", 4));
        writeFile(root / "site" / "numbrook.data", "data");
        writeFile(root / "site" / "icon.png", "png");
        writeFile(root / "site" / "manifest.json", "{}");
        writeFile(root / "site" / "games" / "index.html", "<html>games</html>");
        writeFile(root / "site" / "games" / "a b.html", "spaced");
        fs::create_directories(root / "site" / "empty");
        writeFile(root / "site-old" / "stale.txt", "STALE");
        fs::create_symlink(root / "secret.txt", root / "site" / "leak.txt");
        fs::create_symlink(root, root / "site" / "up");
        fs::create_symlink("numbrook.js", root / "site" / "alias.js");
        fs::create_symlink(root / "site" / "nowhere", root / "site" / "dangling");
    }
    std::string root() const { return m_dir.path() + "/site"; }
    std::string dir() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

struct PathCase {
    std::string target;
    int status;
    std::string body;  // Expected body when the status is 200.
    std::string contentType;
};

// Served, refused and not found alike, for the handler on its own and for the server program.
const std::vector<PathCase> kPathCases = {
    { "/", 200, "<html>home</html>", "text/html; charset=utf-8" },
    { "/index.html", 200, "<html>home</html>", "text/html; charset=utf-8" },
    { "/numbrook.js", 200, "js", "text/javascript; charset=utf-8" },
    { "/numbrook.wasm", 200, std::string("\0asm", 4), "application/wasm" },
    { "/numbrook.data", 200, "data", "application/octet-stream" },
    { "/icon.png", 200, "png", "image/png" },
    { "/manifest.json", 200, "{}", "application/json" },
    { "/numbrook.js?v=3", 200, "js", "text/javascript; charset=utf-8" },
    { "/games/", 200, "<html>games</html>", "text/html; charset=utf-8" },
    { "/games", 200, "<html>games</html>", "text/html; charset=utf-8" },
    { "/games/a%20b.html", 200, "spaced", "text/html; charset=utf-8" },
    { "//numbrook.js", 200, "js", "text/javascript; charset=utf-8" },
    { "/alias.js", 200, "js", "text/javascript; charset=utf-8" },
    { "/empty/", 404, "", "" },
    { "/missing.html", 404, "", "" },
    { "/../secret.txt", 404, "", "" },
    { "/games/../../secret.txt", 404, "", "" },
    { "/./index.html", 404, "", "" },
    { "/%2e%2e/secret.txt", 404, "", "" },
    { "/%2E%2E%2Fsecret.txt", 404, "", "" },
    { "/games/%2e%2e/%2e%2e/secret.txt", 404, "", "" },
    { "/..%2fsecret.txt", 404, "", "" },
    { "/..%5csecret.txt", 404, "", "" },
    { "/%252e%252e/secret.txt", 404, "", "" },
    { "/../site-old/stale.txt", 404, "", "" },
    { "/leak.txt", 404, "", "" },
    { "/up/secret.txt", 404, "", "" },
    { "/up/site/index.html", 200, "<html>home</html>", "text/html; charset=utf-8" },
    { "/dangling", 404, "", "" },
    { "/index.html%00.png", 400, "", "" },
    { "/index.html%00", 400, "", "" },
    { "/%zz", 400, "", "" },
    { "/%4", 400, "", "" },
    { "secret.txt", 400, "", "" },
    { "http://x/index.html", 200, "<html>home</html>", "text/html; charset=utf-8" },
    { "http://x/../secret.txt", 404, "", "" },
};

std::string headerOf(const server::Response& r, const std::string& name)
{
    for (const auto& [n, v] : r.headers)
        if (n == name)
            return v;
    return "";
}

TEST(StaticSite, ServesOnlyRegularFilesInsideTheFolder)
{
    SiteFixture fixture;
    std::string error;
    const auto site = server::StaticSite::open(fixture.root(), error);
    ASSERT_TRUE(site) << error;
    std::vector<std::string> problems;
    const auto bank = server::QuestionBank::load(kBankDir, problems);
    ASSERT_TRUE(bank);
    const server::RequestHandler handler(*bank, &*site);
    for (const auto& c : kPathCases) {
        SCOPED_TRACE(c.target);
        const server::Response r = handler.answer({ "GET", c.target, {} });
        EXPECT_EQ(r.status, c.status);
        if (c.status != 200) {
            EXPECT_TRUE(r.file.empty()) << r.file;
            continue;
        }
        ASSERT_FALSE(r.file.empty());
        EXPECT_EQ(readWhole(r.file), c.body);
        EXPECT_EQ(r.fileSize, c.body.size());
        EXPECT_EQ(headerOf(r, "Content-Type"), c.contentType);
        EXPECT_EQ(fs::path(r.file).lexically_relative(fs::canonical(fixture.root())).string().rfind("..", 0),
                  std::string::npos) << r.file;
    }
}

TEST(StaticSite, TheQuestionPathStaysTheBanksAndOtherMethodsAreRefused)
{
    SiteFixture fixture;
    writeFile(fs::path(fixture.root()) / "quizdepot" / "php" / "getcourses.php", "not the bank");
    std::string error;
    const auto site = server::StaticSite::open(fixture.root(), error);
    std::vector<std::string> problems;
    const auto bank = server::QuestionBank::load(kBankDir, problems);
    ASSERT_TRUE(site && bank);
    const server::RequestHandler handler(*bank, &*site);
    const auto served = handler.answer({ "GET", "/quizdepot/php/getcourses.php?grade=1&subject=M", {} });
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(std::string(served.sharedBody), readWhole(kBankDir + "/1-M.json"));
    EXPECT_EQ(handler.answer({ "GET", "/quizdepot/php/getcourses.php?grade=9&subject=M", {} }).status, 404);
    for (const char* method : { "POST", "PUT", "DELETE", "head" }) {
        const auto refused = handler.answer({ method, "/index.html", {} });
        EXPECT_EQ(refused.status, 405) << method;
        EXPECT_EQ(headerOf(refused, "Allow"), "GET, HEAD") << method;
    }
}

TEST(StaticSite, RefusesAFolderThatIsNotThere)
{
    std::string error;
    EXPECT_FALSE(server::StaticSite::open("/nonexistent/numbrook-site", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    const auto result = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", kBankDir, "--web", "/nonexistent/numbrook-site",
                                                            "--listen", "127.0.0.1:0" });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("not a folder"), std::string::npos) << result.err;
}

TEST(StaticSite, TheServerProgramAnswersEveryPathAsTheHandlerDoes)
{
    SiteFixture fixture;
    ServerProcess server(kBankDir, { "--web", fixture.root() });
    for (const auto& c : kPathCases) {
        SCOPED_TRACE(c.target);
        const std::string answer
            = rawExchange(server.port(), "GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << answer.substr(0, 80);
        EXPECT_EQ(answer.find("SECRET"), std::string::npos);
        EXPECT_EQ(answer.find("STALE"), std::string::npos);
        if (c.status == 200) {
            EXPECT_NE(answer.find("Content-Type: " + c.contentType + "\r\n"), std::string::npos);
            EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
        }
    }
}

TEST(StaticSite, TheExportTakesTheSiteAlongButNothingOutsideIt)
{
    SiteFixture fixture;
    TempDir out;
    const auto result
        = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", kBankDir, "--web", fixture.root(), "--export", out.path() });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path exported(out.path());
    EXPECT_EQ(readWhole((exported / "quizdepot/php/getcourses.php/grade=1&subject=M.json").string()),
              readWhole(kBankDir + "/1-M.json"));
    for (const char* file : { "index.html", "numbrook.js", "numbrook.wasm", "numbrook.data", "icon.png", "games/index.html",
                              "games/a b.html", "alias.js" })
        EXPECT_EQ(readWhole((exported / file).string()), readWhole(fixture.root() + "/" + file)) << file;
    for (const auto& e : fs::recursive_directory_iterator(exported)) {
        EXPECT_FALSE(e.is_symlink()) << e.path();
        if (e.is_regular_file()) {
            EXPECT_NE(readWhole(e.path().string()), "SECRET") << e.path();
            EXPECT_NE(readWhole(e.path().string()), "STALE") << e.path();
        }
    }
    EXPECT_FALSE(fs::exists(exported / "leak.txt"));
    EXPECT_FALSE(fs::exists(exported / "dangling"));

    const auto inside = runProgram(NUMBROOK_SERVER_BINARY,
                                   { "--bank", kBankDir, "--web", fixture.root(), "--export", fixture.root() + "/public" });
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_NE(inside.err.find("must lie outside the site"), std::string::npos) << inside.err;
    EXPECT_FALSE(fs::exists(fixture.root() + "/public/index.html"));
}

} // namespace
