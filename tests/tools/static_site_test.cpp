// numbrook-server --web: the site's files at /, with the right types, and never anything outside the
// folder, however the path is dressed up; compressed copies, validators and cache lifetimes; the build's
// compression of the site; and the export that takes the site along.
#include "tests/support/child_process.h"
#include "tests/support/raw_client.h"
#include "tests/support/test_app.h"
#include "tools/server/question_bank.h"
#include "tools/server/request_handler.h"
#include "tools/server/static_site.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string kBankDir = std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank";

// Creates the folders on the way, so callers can name nested files directly. The stream closes at
// the end of the statement, so the file can be read as soon as this returns.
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
        // Lies beside the site folder, one step up from it. Its text is unlike that of any other
        // file, so a leak can be found by searching an answer for it.
        writeFile(root / "secret.txt", "SECRET");
        writeFile(root / "site" / "index.html", "<html>home</html>");
        writeFile(root / "site" / "numbrook.js", "js");
        writeFile(root / "site" / "numbrook.js.gz", "js-gz");
        writeFile(root / "site" / "numbrook.js.br", "js-br");
        // The length is given because the first byte is NUL and the text would otherwise be empty.
        writeFile(root / "site" / "numbrook.wasm", std::string("\0asm", 4));
        writeFile(root / "site" / "numbrook.data", "data");
        writeFile(root / "site" / "icon.png", "png");
        writeFile(root / "site" / "manifest.json", "{}");
        writeFile(root / "site" / "games" / "index.html", "<html>games</html>");
        writeFile(root / "site" / "games" / "a b.html", "spaced");
        // A folder without an index.html, which must give 404 and not a listing.
        fs::create_directories(root / "site" / "empty");
        // The name of this folder begins with that of the site. A check that only compared the
        // start of the path as text would take site-old for a part of site.
        writeFile(root / "site-old" / "stale.txt", "STALE");
        // A link to a file outside, which must not be followed out.
        fs::create_symlink(root / "secret.txt", root / "site" / "leak.txt");
        // Leads to the parent of the site, so one link gives paths to the secret and, through
        // up/site, back into the site.
        fs::create_symlink(root, root / "site" / "up");
        // A relative link that stays inside and is served like the file it names.
        fs::create_symlink("numbrook.js", root / "site" / "alias.js");
        // Points to a file that does not exist.
        fs::create_symlink(root / "site" / "nowhere", root / "site" / "dangling");
    }
    std::string root() const { return m_dir.path() + "/site"; }
    std::string dir() const { return m_dir.path(); }

private:
    // Owns the files on disk, so a test must keep the fixture for as long as it uses the paths.
    TempDir m_dir;
};

// The handler over a site folder and the shipped bank.
class SiteHandler {
public:
    // The handler is built only when both the site and the bank could be opened. Otherwise it
    // stays empty and ready() says so.
    explicit SiteHandler(const std::string& root)
    {
        std::string error;
        m_site = server::StaticSite::open(root, error);
        std::vector<std::string> problems;
        m_bank = server::QuestionBank::load(kBankDir, problems);
        // Passes the address of the site held in m_site, so both must be in their final place
        // before the handler is made.
        if (m_site && m_bank)
            m_handler.emplace(*m_bank, &*m_site);
    }
    bool ready() const { return m_handler.has_value(); }
    // Only valid after ready() has returned true, since an empty optional must not be
    // dereferenced.
    const server::RequestHandler& operator*() const { return *m_handler; }

private:
    // The order of these members counts: they are destroyed from the last to the first, so the
    // handler goes before the bank and the site it was given.
    std::optional<server::StaticSite> m_site;
    std::optional<server::QuestionBank> m_bank;
    std::optional<server::RequestHandler> m_handler;
};

// In the table below 400 stands for a target that is malformed: a broken escape, a NUL or no
// leading slash. 404 is for one that is well formed but leads to nothing that may be served. Dots
// are refused as a step in the path, even in /./index.html, and also when written as escapes.
// %252e decodes once, to the plain name %2e. Links are judged by where they end: /up/secret.txt is
// outside and 404, while /up/site/index.html is back inside and 200.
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

// Gives "" for a header that is missing, so a comparison with "" checks for its absence.
std::string headerOf(const server::Response& r, const std::string& name)
{
    for (const auto& [n, v] : r.headers)
        if (n == name)
            return v;
    return "";
}

// Runs the table of paths through the handler alone, without sockets, so a failure here lies in
// the lookup and not in the connection.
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
            // A refusal must not name a file at all, as whoever sends the answer might go by that
            // field.
            EXPECT_TRUE(r.file.empty()) << r.file;
            continue;
        }
        ASSERT_FALSE(r.file.empty());
        EXPECT_EQ(readWhole(r.file), c.body);
        // The size is given apart from the file, and has to agree with what is read from it.
        EXPECT_EQ(r.fileSize, c.body.size());
        EXPECT_EQ(headerOf(r, "Content-Type"), c.contentType);
        // The path relative to the site must not begin with "..". For the games page it is
        // games/index.html, for the secret it would be ../secret.txt. The root is made canonical
        // first, since the temporary folder may itself be reached through a link and the two paths
        // would then differ at the start.
        EXPECT_EQ(fs::path(r.file).lexically_relative(fs::canonical(fixture.root())).string().rfind("..", 0),
                  std::string::npos) << r.file;
    }
}

TEST(StaticSite, TheQuestionPathStaysTheBanksAndOtherMethodsAreRefused)
{
    SiteFixture fixture;
    // A file in the site at the very path of the questions. If the site were asked first, its text
    // would come back instead of the bank.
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
    // A bank that is missing is 404 and does not fall back to the file of the site.
    EXPECT_EQ(handler.answer({ "GET", "/quizdepot/php/getcourses.php?grade=9&subject=M", {} }).status, 404);
    // The lower-case "head" is not HEAD, because methods are case-sensitive.
    for (const char* method : { "POST", "PUT", "DELETE", "head" }) {
        const auto refused = handler.answer({ method, "/index.html", {} });
        EXPECT_EQ(refused.status, 405) << method;
        EXPECT_EQ(headerOf(refused, "Allow"), "GET, HEAD") << method;
    }
}

// A site whose files have compressed copies beside them, as its build leaves them.
class CompressedSite {
public:
    // The copies are not really compressed: each holds a short text of its own, which shows at
    // once which file was chosen. app.js has both copies, only.css just the gzip one, and the rest
    // each have one special trait.
    CompressedSite()
    {
        const fs::path site = root();
        writeFile(m_dir.path() + "/outside.br", "OUTSIDE");
        writeFile(site / "app.js", "let a = 1; let b = 2; let c = 3;");
        writeFile(site / "app.js.br", "BR-APP");
        writeFile(site / "app.js.gz", "GZ-APP");
        writeFile(site / "only.css", "body { color: red; }");
        writeFile(site / "only.css.gz", "GZ-ONLY");
        // Its copy is set back by an hour further down, so it is older than the file and must be
        // passed over.
        writeFile(site / "stale.js", "let changed = true;");
        writeFile(site / "stale.js.gz", "GZ-STALE");
        writeFile(site / "out.js", "let out = 1;");
        // The copy is a link that leaves the site. The rule for links holds for copies too, so
        // out.js must be sent as it is.
        fs::create_symlink(m_dir.path() + "/outside.br", site / "out.js.br");
        writeFile(site / "index.html", "<html>home</html>");
        writeFile(site / "index.html.br", "BR-INDEX");
        writeFile(site / "numbrook.0123abcd.wasm", std::string("\0asm", 4));
        writeFile(site / "numbrook.0123abcd.wasm.br", "BR-WASM");
        // A compressed copy older than its file says what the file no longer says.
        fs::last_write_time(site / "stale.js.gz", fs::last_write_time(site / "stale.js") - std::chrono::hours(1));
    }
    std::string root() const { return m_dir.path() + "/site"; }

private:
    TempDir m_dir;
};

server::Response ask(const server::RequestHandler& handler, const std::string& method, const std::string& target,
                     server::HeaderList headers)
{
    return handler.answer({ method, target, std::move(headers) });
}

TEST(StaticSite, SendsTheCompressedCopyTheClientTakes)
{
    CompressedSite fixture;
    const SiteHandler served(fixture.root());
    ASSERT_TRUE(served.ready());
    const server::RequestHandler& handler = *served;
    // One request for a target with its Accept-Encoding fields, and the file that should be picked
    // for it.
    struct Case {
        std::string target;
        std::vector<std::string> acceptEncoding;  // One field each; none for no field.
        std::string coding;                       // Content-Encoding expected; "" for the file as it is.
        std::string body;
    };
    const std::string plainApp = "let a = 1; let b = 2; let c = 3;";
    // The highest q wins: with br at 0.5 and gzip at 0.8 it is gzip, and on a tie it is br. A q of
    // 0 refuses a coding, however many zeros it is written with, while 0.001 still accepts it. A
    // star stands for the codings not named, so "gzip;q=0, *" gives br. An entry with a q above 1
    // or an unknown parameter does not count. Two fields are read as one list. Where the accepted
    // copy is missing, stale or outside, the file itself is sent.
    const std::vector<Case> cases = {
        { "/app.js", {}, "", plainApp },
        { "/app.js", { "gzip" }, "gzip", "GZ-APP" },
        { "/app.js", { "br" }, "br", "BR-APP" },
        { "/app.js", { "gzip, deflate, br" }, "br", "BR-APP" },
        { "/app.js", { "gzip;q=0.8, br;q=0.8" }, "br", "BR-APP" },
        { "/app.js", { "br;q=0.5, gzip;q=0.8" }, "gzip", "GZ-APP" },
        { "/app.js", { "br;q=0, gzip" }, "gzip", "GZ-APP" },
        { "/app.js", { "BR;Q=1" }, "br", "BR-APP" },
        { "/app.js", { "br;q=0.001" }, "br", "BR-APP" },
        { "/app.js", { "*" }, "br", "BR-APP" },
        { "/app.js", { "*;q=0" }, "", plainApp },
        { "/app.js", { "gzip;q=0, *" }, "br", "BR-APP" },
        { "/app.js", { "gzip;q=0.000, br;q=0" }, "", plainApp },
        { "/app.js", { "br;q=2" }, "", plainApp },
        { "/app.js", { "br;level=1" }, "", plainApp },
        { "/app.js", { "identity" }, "", plainApp },
        { "/app.js", { "deflate", "gzip" }, "gzip", "GZ-APP" },
        { "/only.css", { "br" }, "", "body { color: red; }" },
        { "/only.css", { "br, gzip" }, "gzip", "GZ-ONLY" },
        { "/stale.js", { "gzip" }, "", "let changed = true;" },
        { "/out.js", { "br" }, "", "let out = 1;" },
        { "/", { "br" }, "br", "BR-INDEX" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + (c.acceptEncoding.empty() ? "-" : c.acceptEncoding.back()));
        server::HeaderList headers;
        // Each value becomes a field of its own, which is what the case with deflate and gzip is
        // about.
        for (const auto& value : c.acceptEncoding)
            headers.emplace_back("Accept-Encoding", value);
        const auto r = ask(handler, "GET", c.target, headers);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(readWhole(r.file), c.body);
        // The size is that of the copy sent, not of the file it was made from.
        EXPECT_EQ(r.fileSize, c.body.size());
        EXPECT_EQ(headerOf(r, "Content-Encoding"), c.coding);
        // Expected on uncompressed answers too. Without it, a shared cache could keep one form and
        // hand it to a client that asked for another.
        EXPECT_EQ(headerOf(r, "Vary"), "Accept-Encoding");
        // The type is that of the original file, whatever the coding. "/" has no extension to go
        // by, so the index page it leads to is used.
        EXPECT_EQ(headerOf(r, "Content-Type"),
                  server::StaticSite::contentTypeFor(c.target == "/" ? "index.html" : c.target));
    }
}

// First asks for a tag, then sends it back in several forms, then changes the file, and at the end
// looks at how long each kind of file may be kept.
TEST(StaticSite, ValidatesCachedCopiesAndGivesContentNamedFilesALongLife)
{
    CompressedSite fixture;
    const SiteHandler served(fixture.root());
    ASSERT_TRUE(served.ready());
    const server::RequestHandler& handler = *served;

    const auto first = ask(handler, "GET", "/app.js", { { "Accept-Encoding", "br" } });
    const std::string tag = headerOf(first, "ETag");
    ASSERT_EQ(tag.front(), '"');
    ASSERT_EQ(tag.back(), '"');
    // The tag of the file without any coding, needed below to show that each tag only fits its own
    // form.
    const std::string plainTag = headerOf(ask(handler, "GET", "/app.js", {}), "ETag");
    EXPECT_NE(plainTag, tag) << "each coding is its own representation";
    struct Case {
        std::string ifNoneMatch;
        std::string acceptEncoding;
        int status;
    };
    // A weak tag, a tag in a list and the star all match. The tag of the br copy does not match
    // when the client takes only gzip, since the answer would then be a different file. The last
    // case removes the quotes, and a bare value is not a tag, so the file is sent in full.
    const std::vector<Case> cases = {
        { tag, "br", 304 },
        { "W/" + tag, "br", 304 },
        { "\"other\", " + tag, "br", 304 },
        { "*", "br", 304 },
        { "\"other\"", "br", 200 },
        { tag, "gzip", 200 },
        { plainTag, "", 304 },
        { tag.substr(1, tag.size() - 2), "br", 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ifNoneMatch + " with " + c.acceptEncoding);
        // HEAD has to reach the same decision as GET.
        for (const char* method : { "GET", "HEAD" }) {
            server::HeaderList headers { { "If-None-Match", c.ifNoneMatch } };
            if (!c.acceptEncoding.empty())
                headers.emplace_back("Accept-Encoding", c.acceptEncoding);
            const auto r = ask(handler, method, "/app.js", headers);
            EXPECT_EQ(r.status, c.status) << method;
            // no-cache lets a client keep the file but makes it ask before each use, which suits a
            // name whose content may change. It is expected on the 304 as well.
            EXPECT_EQ(headerOf(r, "Cache-Control"), "no-cache");
            EXPECT_EQ(headerOf(r, "Vary"), "Accept-Encoding");
            EXPECT_FALSE(headerOf(r, "ETag").empty());
            if (c.status == 304) {
                // Nothing but what says the held copy is still good.
                EXPECT_TRUE(r.file.empty() && r.body.empty() && r.sharedBody.empty());
                EXPECT_EQ(headerOf(r, "Content-Type"), "");
                EXPECT_EQ(headerOf(r, "Content-Encoding"), "");
            }
        }
    }
    // A changed file has a new tag, and its compressed copy, now older, is no longer sent.
    writeFile(fixture.root() + "/app.js", "let a = 10; let b = 20;");
    // The request still carries the old tag and still takes br, so it would give 304 if either the
    // old copy or the old tag were used.
    const auto changed = ask(handler, "GET", "/app.js", { { "Accept-Encoding", "br" }, { "If-None-Match", tag } });
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(headerOf(changed, "Content-Encoding"), "");
    EXPECT_EQ(readWhole(changed.file), "let a = 10; let b = 20;");
    EXPECT_NE(headerOf(changed, "ETag"), plainTag);

    // A '.' and 8 or more hex digits just before the extension: named by its content, kept for a year.
    struct Life {
        std::string name;
        bool contentNamed;
    };
    // 0123abc has only seven digits and 0123abcg ends in a letter that is not hex. 0123abcd.js
    // lacks the dot in front of the digits, numbrook.0123abcd has nothing after them, and
    // "a.0123abcd." has an empty extension. Upper-case digits count, and a folder in front does
    // not matter.
    const std::vector<Life> lives = {
        { "numbrook.0123abcd.wasm", true },
        { "dir/app.0123456789ABCDEF.js", true },
        { "numbrook.0123abc.wasm", false },
        { "numbrook.0123abcg.wasm", false },
        { "0123abcd.js", false },
        { "numbrook.0123abcd", false },
        { "index.html", false },
        { "sw.js", false },
        { "manifest.webmanifest", false },
        { "a.0123abcd.", false },
    };
    for (const auto& l : lives)
        EXPECT_EQ(server::StaticSite::isContentNamed(l.name), l.contentNamed) << l.name;
    const auto wasm = ask(handler, "GET", "/numbrook.0123abcd.wasm", { { "Accept-Encoding", "br" } });
    // 31536000 seconds are 365 days. A new content gets a new name, so the client need not ask
    // again in that time.
    EXPECT_EQ(headerOf(wasm, "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(headerOf(wasm, "Content-Type"), "application/wasm");
    EXPECT_EQ(headerOf(wasm, "Content-Encoding"), "br");
    // The index page must be asked for again each time, since it is what leads a client to the new
    // names.
    for (const char* target : { "/", "/index.html" })
        EXPECT_EQ(headerOf(ask(handler, "GET", target, {}), "Cache-Control"), "no-cache") << target;
}

// Checks the same rules on the wire, where the header lines and the end of each answer are what
// the client really sees.
TEST(StaticSite, TheServerProgramSendsCompressedValidatedAndHeadAnswers)
{
    CompressedSite fixture;
    ServerProcess server(kBankDir, { "--web", fixture.root() });
    // Ends after a header line and without the blank one, so each request below can add fields
    // before it closes the block.
    const std::string ask = "GET /app.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip, br\r\n";
    const std::string full = rawExchange(server.port(), ask + "Connection: close\r\n\r\n");
    const std::string head = full.substr(0, full.find("\r\n\r\n") + 4);
    EXPECT_EQ(full.substr(head.size()), "BR-APP");
    // The 6 is the length of BR-APP. Each line is searched for with the line ends around it, so it
    // must match as a whole.
    for (const char* line : { "Content-Encoding: br", "Vary: Accept-Encoding", "Cache-Control: no-cache",
                              "Content-Length: 6", "X-Content-Type-Options: nosniff" })
        EXPECT_NE(head.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << "\n" << head;
    // The 8 steps over the line end, "ETag:" and the space, to the opening quote of the tag.
    const auto tagAt = head.find("\r\nETag: ") + 8;
    const std::string tag = head.substr(tagAt, head.find("\r\n", tagAt) - tagAt);

    // HEAD: the same header block, no body. 304: no length, no body. Both keep the connection.
    const std::string answers = rawExchange(
        server.port(), "HEAD" + ask.substr(3) + "\r\n" + ask + "If-None-Match: " + tag + "\r\n\r\n" + ask + "Connection: close\r\n\r\n");
    // The HEAD and the conditional GET do not ask to close, so the model must lose its 19
    // characters of "Connection: close" and line end.
    std::string keptHead = head;
    keptHead.erase(keptHead.find("Connection: close\r\n"), 19);
    // Three answers arrive in one string and are taken off from the front, the header block for
    // HEAD first.
    ASSERT_EQ(answers.compare(0, keptHead.size(), keptHead), 0) << answers.substr(0, 400);
    const std::string rest = answers.substr(keptHead.size());
    const std::string notModified = rest.substr(0, rest.find("\r\n\r\n") + 4);
    EXPECT_EQ(notModified.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u) << notModified;
    EXPECT_EQ(notModified.find("Content-Length"), std::string::npos) << notModified;
    EXPECT_EQ(notModified.find("\r\nContent-Type"), std::string::npos) << notModified;
    EXPECT_NE(notModified.find("\r\nETag: " + tag + "\r\n"), std::string::npos) << notModified;
    // What is left must be exactly the full answer. A body after the HEAD or after the 304 would
    // stand in front of it.
    EXPECT_EQ(rest.substr(notModified.size()), full);
}

// Runs the script as the build does, and also fails on anything written to the error output, so a
// mere warning is noticed. SITE has to be defined before -P, as cmake reads its arguments in
// order.
int compress(const std::string& site)
{
    const auto result = runProgram(NUMBROOK_CMAKE_COMMAND,
                                   { "-DSITE=" + site, "-P", std::string(NUMBROOK_SOURCE_DIR) + "/cmake/compress_site.cmake" });
    EXPECT_EQ(result.err, "");
    return result.exitCode;
}

// Gives text that compresses well without being the same line over and over: "x" taken 2 times is
// "x0" and "x1", each on its own line.
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text + std::to_string(i % 7) + "\n";
    return out;
}

// cmake/compress_site.cmake, which the site's build runs: a Brotli and a gzip copy beside each file that
// compresses, which the server sends to a client that takes them, and the client reads the file back.
TEST(StaticSite, TheBuildsCompressedCopiesAreSentAndReadBack)
{
    // Sets up one file for each decision the script makes, runs it three times, and then has the
    // server send the results to a real client.
    TempDir dir;
    const fs::path site = dir.path();
    const std::string page = repeated("<p>Numbrook</p>", 400);
    const std::string script = repeated("function add(a, b) { return a + b; }", 300);
    writeFile(site / "index.html", page);
    writeFile(site / "js" / "numbrook.0123abcd.js", script);
    writeFile(site / "tiny.txt", "x");
    // Plain text that would shrink well, so a copy missing here shows that pictures are left out
    // by their name and not for lack of gain.
    writeFile(site / "icon.png", repeated("not really a png", 100));
    // A copy without its file, which the script has to remove.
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
    // An unchanged time means the copy was not written again.
    EXPECT_EQ(fs::last_write_time(site / "index.html.br"), made);
    const std::string newPage = repeated("<p>Numbrook, new</p>", 300);
    writeFile(site / "index.html", newPage);
    // Copies from before the change, however coarse the clock.
    for (const char* copy : { "index.html.br", "index.html.gz" })
        fs::last_write_time(site / copy, made - std::chrono::seconds(10));
    // The copies now lie 10 seconds before the time of the first run, and the page was written
    // after that run, so the script must see them as older.
    ASSERT_EQ(compress(site.string()), 0);
    // The server passes over a copy older than its file, so a new one must be at least as recent.
    EXPECT_GE(fs::last_write_time(site / "index.html.br"), fs::last_write_time(site / "index.html"));

    ServerProcess server(kBankDir, { "--web", site.string() });
    struct Case {
        std::string target;
        std::string acceptEncoding;
        std::string coding;
        std::string body;
    };
    // The body is compared with the original text even where a coding was used, because the client
    // decompresses it. This shows that the copies are valid Brotli and gzip, made from the new
    // page and not from the old one.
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

TEST(StaticSite, RefusesAFolderThatIsNotThere)
{
    std::string error;
    // Checked in the class first and then in the program, which must pass the same reason on and
    // end with 1 instead of serving without a site.
    EXPECT_FALSE(server::StaticSite::open("/nonexistent/numbrook-site", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    const auto result = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", kBankDir, "--web", "/nonexistent/numbrook-site",
                                                            "--listen", "127.0.0.1:0" });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("not a folder"), std::string::npos) << result.err;
}

// Sends the table used for the handler over a real connection, as raw bytes, so the dots and
// escapes arrive unaltered and any difference is due to the program around the handler.
TEST(StaticSite, TheServerProgramAnswersEveryPathAsTheHandlerDoes)
{
    SiteFixture fixture;
    ServerProcess server(kBankDir, { "--web", fixture.root() });
    for (const auto& c : kPathCases) {
        SCOPED_TRACE(c.target);
        const std::string answer
            = rawExchange(server.port(), "GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // The 12 characters are the protocol, a space and the three digits.
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << answer.substr(0, 80);
        // Searched for in every answer, so a refusal that carried part of a file outside the site
        // would fail as well.
        EXPECT_EQ(answer.find("SECRET"), std::string::npos);
        EXPECT_EQ(answer.find("STALE"), std::string::npos);
        if (c.status == 200) {
            EXPECT_NE(answer.find("Content-Type: " + c.contentType + "\r\n"), std::string::npos);
            // The body starts after the blank line, and the server closes at its end, so nothing
            // may follow it.
            EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
        }
    }
}

TEST(StaticSite, TheExportTakesTheSiteAlongButNothingOutsideIt)
{
    SiteFixture fixture;
    // Lies outside the site, as the export demands. The end of this test tries a folder inside.
    TempDir out;
    const auto result
        = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", kBankDir, "--web", fixture.root(), "--export", out.path() });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path exported(out.path());
    EXPECT_EQ(readWhole((exported / "quizdepot/php/getcourses.php/grade=1&subject=M.json").string()),
              readWhole(kBankDir + "/1-M.json"));
    // alias.js is a link in the site and must arrive as a file with the content of its target.
    for (const char* file : { "index.html", "numbrook.js", "numbrook.wasm", "numbrook.data", "icon.png", "games/index.html",
                              "games/a b.html", "alias.js" })
        EXPECT_EQ(readWhole((exported / file).string()), readWhole(fixture.root() + "/" + file)) << file;
    for (const auto& e : fs::recursive_directory_iterator(exported)) {
        // A link in the export would depend on the folder it came from, so only real files and
        // folders may be there. It also covers "up", which would lead the export round in circles
        // if it were followed.
        EXPECT_FALSE(e.is_symlink()) << e.path();
        if (e.is_regular_file()) {
            EXPECT_NE(readWhole(e.path().string()), "SECRET") << e.path();
            EXPECT_NE(readWhole(e.path().string()), "STALE") << e.path();
        }
    }
    // Links that lead out or to nothing are left out, and do not make the export fail, as the exit
    // code above shows.
    EXPECT_FALSE(fs::exists(exported / "leak.txt"));
    EXPECT_FALSE(fs::exists(exported / "dangling"));
    // The compressed copies come along, no older than their file, so that a server of the export sends them.
    for (const char* file : { "numbrook.js.gz", "numbrook.js.br" }) {
        EXPECT_EQ(readWhole((exported / file).string()), readWhole(fixture.root() + "/" + file)) << file;
        // Had the copy been written before its file, it would count as stale and a server would
        // pass over it.
        EXPECT_GE(fs::last_write_time(exported / file), fs::last_write_time(exported / "numbrook.js")) << file;
    }

    // A target inside the site would make the export part of what it copies, so it must be refused
    // with a message.
    const auto inside = runProgram(NUMBROOK_SERVER_BINARY,
                                   { "--bank", kBankDir, "--web", fixture.root(), "--export", fixture.root() + "/public" });
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_NE(inside.err.find("must lie outside the site"), std::string::npos) << inside.err;
    // The refusal has to come before any page is written, or the site would be left with a partial
    // copy in it.
    EXPECT_FALSE(fs::exists(fixture.root() + "/public/index.html"));
}

} // namespace
