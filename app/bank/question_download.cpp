// Sending the question request and deciding on its answer.
#include "app/bank/question_download.h"

#include "app/bank/question_format.h"
#include "app/bank/question_request.h"
#include "app/bank/question_store.h"
#include "app/myapp.h"
#include "engine/core/console.h"

namespace app {

// A list the download accepts is one the next quiz can read.
static_assert(QuestionFormat::kMaxFileBytes == engine::HttpClient::kMaxBodyBytes,
              "the question file's bound is the download's");

QuestionDownload::QuestionDownload(engine::HttpClient& http, engine::Console& console, MyApp& myApp,
                                   const QuestionStore& store, std::string baseUrl)
    : m_http(http), m_console(console), m_myApp(myApp), m_store(store), m_baseUrl(std::move(baseUrl))
{
}

std::string QuestionDownload::requestUrl(const std::string& baseUrl)
{
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + kQuestionPath + "?" + kQuestionQuery;
}

void QuestionDownload::send()
{
    if (m_sent)
        return;
    m_sent = true;
    std::weak_ptr<char> alive = m_alive;
    m_http.get(requestUrl(m_baseUrl), [this, alive](const engine::HttpResponse& response) {
        if (alive.lock())
            handle(response);
    });
}

void QuestionDownload::refuse(const std::string& why)
{
    m_console.print("Question list refused: " + why);
}

void QuestionDownload::handle(const engine::HttpResponse& response)
{
    // The status is not looked at: the body alone decides.
    switch (response.outcome) {
    case engine::HttpOutcome::Failed:
        m_console.diagnostic("question download: " + response.error);
        m_console.print("Network error!");
        return;
    case engine::HttpOutcome::TooLarge:
        refuse("the answer is larger than " + std::to_string(engine::HttpClient::kMaxBodyBytes / (1024 * 1024)) + " MiB");
        return;
    case engine::HttpOutcome::Answered:
        break;
    }
    // Redirects are not followed, and what comes with one is seldom more than a pointer to the new place.
    const bool redirect = response.status >= 300 && response.status < 400;
    const std::string notFollowed = "the answer is a redirect (" + std::to_string(response.status) + ") that is not followed";
    if (response.body.empty()) {
        refuse(redirect ? notFollowed : "the answer has no body");
        return;
    }
    DecodedList decoded = QuestionFormat::decode(response.body, QuestionRules::App, 1);
    if (!decoded.list) {
        refuse(redirect ? notFollowed
                        : decoded.problems.empty() ? "not a question list" : decoded.problems.front().describe());
        return;
    }
    m_myApp.math_query_list = std::move(decoded.list);
    // The body as it came: it is the JSON of the accepted list, with every field the app does not read.
    // A working copy that cannot be written keeps its old content; the list in memory is new all the same.
    // Where storing takes a while (a browser), the count is written once the copy is stored.
    const std::size_t count = m_myApp.math_query_list->size();
    std::weak_ptr<char> alive = m_alive;
    m_store.rewrite(response.body, [this, alive, count](bool written) {
        if (!alive.lock())
            return;
        if (!written)
            m_console.diagnostic("question download: the working copy could not be rewritten");
        m_console.print("Total Question:\t" + std::to_string(count));
    });
}

} // namespace app
