// The launch's one request for the current question list, and what its answer does: an accepted list
// becomes the current list and the working copy; anything else leaves both as they were.
#pragma once

#include "engine/net/http_client.h"

#include <memory>
#include <string>

namespace engine {
class Console;
}

namespace app {

struct MyApp;
class QuestionStore;

class QuestionDownload {
public:
    QuestionDownload(engine::HttpClient& http, engine::Console& console, MyApp& myApp, const QuestionStore& store,
                     std::string baseUrl);

    // The address asked for: the base (scheme and host) and the fixed path and query.
    static std::string requestUrl(const std::string& baseUrl);

    // Sends the request and returns at once; only the first call of a launch sends anything.
    void send();
    // Handles an answer, as the request's own event does.
    void handle(const engine::HttpResponse& response);

private:
    void refuse(const std::string& why);

    engine::HttpClient& m_http;
    engine::Console& m_console;
    MyApp& m_myApp;
    const QuestionStore& m_store;
    std::string m_baseUrl;
    bool m_sent { false };
    // The answer may be posted after the app has gone; the handler checks this first.
    std::shared_ptr<char> m_alive { std::make_shared<char>() };
};

} // namespace app
