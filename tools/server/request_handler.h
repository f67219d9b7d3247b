// What the question server answers to one parsed request: the bank at the app's request path, the static
// site (when there is one) everywhere else. No sockets here, so it can be tested and fuzzed on its own.
#pragma once

#include "app/bank/question_request.h"
#include "tools/server/question_bank.h"
#include "tools/server/static_site.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target;  // As it came: path and query, still percent-encoded.
    HeaderList headers;
};

struct Response {
    int status { 200 };  // 304 carries no body, and no Content-Type.
    HeaderList headers;  // Content-Type among them; the connection adds the framing headers.
    std::string body;
    // Text that outlives the answer (a bank's), sent instead of `body` without a copy.
    std::string_view sharedBody;
    // A file of the static site to send as the body instead; empty for none.
    std::string file;
    std::uint64_t fileSize { 0 };
};

class RequestHandler {
public:
    static constexpr const char* kPath = app::kQuestionPath;
    // Longer targets get 414, as a header block over the connection's limit gets 431.
    static constexpr std::size_t kMaxTargetBytes = 8192;

    // `site` may be null: then only the bank is served.
    RequestHandler(const QuestionBank& bank, const StaticSite* site);

    Response answer(const Request& request) const;

    // A plain-text answer with the status and a one-line reason, for what is refused before routing.
    static Response plain(int status, const std::string& text);
    // The answer for a status the connection gives itself (400, 414, 431, 503).
    static Response refusal(int status);

private:
    Response answerBank(const std::string& query) const;
    Response answerSite(const std::string& path, const HeaderList& headers) const;

    const QuestionBank& m_bank;
    const StaticSite* m_site;
};

// Percent-decodes `in` into `out`; '+' stays '+' unless `plusIsSpace`. False on a malformed escape.
bool percentDecode(const std::string& in, std::string& out, bool plusIsSpace);

} // namespace server
