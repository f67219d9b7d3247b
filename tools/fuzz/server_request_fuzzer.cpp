// libFuzzer target: feeds arbitrary requests (a method line, a target line, then header lines) to the
// question server's request handling over the shipped bank and a small site, and stops on any answer that
// breaks its promises: a status it never gives, a file outside the site, the bank for the wrong query, a
// malformed escape served, a method other than GET and HEAD served, HEAD answered otherwise than GET.
#include "tools/server/question_bank.h"
#include "tools/server/request_handler.h"
#include "tools/server/static_site.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

void fail(const char* what, const server::Request& request)
{
    std::fprintf(stderr, "server_request_fuzzer: %s for %s %s\n", what, request.method.c_str(), request.target.c_str());
    std::abort();
}

// The shipped bank, and a site beside a secret that links inside it try to reach.
class Fixture {
public:
    Fixture()
    {
        std::vector<std::string> problems;
        m_bank = server::QuestionBank::load(NUMBROOK_BANK_DIR, problems);
        if (!m_bank)
            std::abort();
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("numbrook-fuzz-site-" + std::to_string(rd()));
        const fs::path site = m_dir / "site";
        fs::create_directories(site / "games");
        std::ofstream(m_dir / "secret.txt") << "secret";
        std::ofstream(site / "index.html") << "<html></html>";
        std::ofstream(site / "index.html.gz") << "gzip";
        std::ofstream(site / "index.html.br") << "br";
        std::ofstream(site / "numbrook.0123abcd.js") << "js";
        std::ofstream(site / "numbrook.wasm") << "wasm";
        std::ofstream(site / "games" / "index.html") << "games";
        fs::create_symlink(m_dir / "secret.txt", site / "leak.txt");
        fs::create_symlink(m_dir, site / "up");
        std::string error;
        m_site = server::StaticSite::open(site.string(), error);
        if (!m_site)
            std::abort();
        m_root = fs::canonical(site).string();
        m_handler = std::make_unique<server::RequestHandler>(*m_bank, &*m_site);
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    void check(const server::Request& request) const
    {
        static const std::set<int> kStatuses = { 200, 304, 400, 404, 405, 414 };
        const server::Response r = m_handler->answer(request);
        if (!kStatuses.count(r.status))
            fail("an unexpected status", request);
        const bool read = request.method == "GET" || request.method == "HEAD";
        if (!read && r.status != 405)
            fail("a method other than GET or HEAD answered", request);
        if (request.method == "HEAD") {
            server::Request get = request;
            get.method = "GET";
            const server::Response asGet = m_handler->answer(get);
            if (asGet.status != r.status || asGet.headers != r.headers || asGet.body != r.body
                || asGet.sharedBody.data() != r.sharedBody.data() || asGet.file != r.file)
                fail("HEAD answered otherwise than GET", request);
        }
        if (request.target.size() > server::RequestHandler::kMaxTargetBytes && read && r.status != 414)
            fail("an overlong target answered", request);
        std::string decoded;
        const bool wellEscaped = server::percentDecode(request.target, decoded, true);
        if (read && request.target.size() <= server::RequestHandler::kMaxTargetBytes && !wellEscaped && r.status != 400)
            fail("a target with a malformed escape answered", request);
        bool typed = false;
        for (const auto& [name, value] : r.headers) {
            typed |= name == "Content-Type";
            if (value.find_first_of("\r\n") != std::string::npos)
                fail("a header value that breaks the header block", request);
        }
        // A 304 says only that the copy the client holds is still good.
        if (typed == (r.status == 304))
            fail(r.status == 304 ? "a 304 with a Content-Type" : "an answer without a Content-Type", request);
        const int bodies = !r.body.empty() + !r.sharedBody.empty() + !r.file.empty();
        if (bodies != (r.status == 304 ? 0 : 1))
            fail("not exactly one body", request);
        if (!r.file.empty()) {
            if (r.status != 200 || r.file.compare(0, m_root.size() + 1, m_root + "/") != 0)
                fail("a file outside the site", request);
            if (fs::canonical(r.file).string() != r.file)
                fail("a file path that is not resolved", request);
        }
        if (!r.sharedBody.empty()) {
            const auto* entry = m_bank->find("1", "M");
            if (r.status != 200 || r.sharedBody != entry->text || !wellEscaped
                || decoded.find(server::RequestHandler::kPath) == std::string::npos
                || decoded.find("grade") == std::string::npos || decoded.find("subject") == std::string::npos)
                fail("the bank for a request that does not ask for it", request);
        }
    }

private:
    std::optional<server::QuestionBank> m_bank;
    fs::path m_dir;
    std::optional<server::StaticSite> m_site;
    std::string m_root;
    std::unique_ptr<server::RequestHandler> m_handler;
};

// Line one is the method, line two the target, every further line a header "name: value".
server::Request requestFrom(const std::string& text)
{
    server::Request request;
    std::size_t start = 0;
    int line = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (line == 0) {
            request.method = part;
        } else if (line == 1) {
            request.target = part;
        } else {
            const auto colon = part.find(':');
            request.headers.emplace_back(part.substr(0, colon), colon == std::string::npos ? "" : part.substr(colon + 1));
        }
        ++line;
        start = end + 1;
    }
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Fixture fixture;
    fixture.check(requestFrom(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
