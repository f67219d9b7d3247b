// cmake/compress_site.cmake, which the site's build runs: it leaves a Brotli and a gzip copy beside each file
// that compresses, numbrook-server sends them to a client that takes them, and the client reads the file.
#include "tests/support/child_process.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>
#include <httplib.h>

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

int compress(const std::string& site)
{
    const auto result = runProgram(NUMBROOK_CMAKE_COMMAND,
                                   { "-DSITE=" + site, "-P", std::string(NUMBROOK_SOURCE_DIR) + "/cmake/compress_site.cmake" });
    EXPECT_EQ(result.err, "");
    return result.exitCode;
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text + std::to_string(i % 7) + "\n";
    return out;
}

TEST(CompressSite, CopiesThatTheServerSendsAndTheClientReadsBack)
{
    TempDir dir;
    const fs::path site = dir.path();
    const std::string page = repeated("<p>Numbrook</p>", 400);
    const std::string script = repeated("function add(a, b) { return a + b; }", 300);
    writeFile(site / "index.html", page);
    writeFile(site / "js" / "numbrook.0123abcd.js", script);
    writeFile(site / "tiny.txt", "x");
    writeFile(site / "icon.png", repeated("not really a png", 100));
    writeFile(site / "gone.js.gz", "left from a build before");
    ASSERT_EQ(compress(site.string()), 0);

    for (const char* file : { "index.html", "js/numbrook.0123abcd.js" })
        for (const char* suffix : { ".br", ".gz" })
            EXPECT_LT(fs::file_size(site / (std::string(file) + suffix)), fs::file_size(site / file)) << file << suffix;
    // A copy that saves nothing, one of a picture and one whose file is gone are not kept.
    for (const char* file : { "tiny.txt.br", "tiny.txt.gz", "icon.png.br", "icon.png.gz", "gone.js.gz" })
        EXPECT_FALSE(fs::exists(site / file)) << file;

    // Made once: a second run leaves the copies alone, a changed file gets new ones.
    const auto made = fs::last_write_time(site / "index.html.br");
    ASSERT_EQ(compress(site.string()), 0);
    EXPECT_EQ(fs::last_write_time(site / "index.html.br"), made);
    const std::string newPage = repeated("<p>Numbrook, new</p>", 300);
    writeFile(site / "index.html", newPage);
    // Copies from before the change, however coarse the clock.
    for (const char* copy : { "index.html.br", "index.html.gz" })
        fs::last_write_time(site / copy, made - std::chrono::seconds(10));
    ASSERT_EQ(compress(site.string()), 0);
    EXPECT_GE(fs::last_write_time(site / "index.html.br"), fs::last_write_time(site / "index.html"));

    ServerProcess server(kBankDir, { "--web", site.string() });
    struct Case {
        std::string target;
        std::string acceptEncoding;
        std::string coding;
        std::string body;
    };
    const std::vector<Case> cases = {
        { "/", "br", "br", newPage },
        { "/index.html", "gzip", "gzip", newPage },
        { "/js/numbrook.0123abcd.js", "gzip, br", "br", script },
        { "/js/numbrook.0123abcd.js", "br;q=0, gzip", "gzip", script },
        { "/js/numbrook.0123abcd.js", "", "", script },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.acceptEncoding);
        httplib::Client client("127.0.0.1", server.port());
        httplib::Headers headers;
        if (!c.acceptEncoding.empty())
            headers.emplace("Accept-Encoding", c.acceptEncoding);
        const auto res = client.Get(c.target, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.coding);
        EXPECT_EQ(res->body, c.body);
    }
}

} // namespace
