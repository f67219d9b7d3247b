// The HTTP client of the browser build, on the page's Fetch API. It follows the desktop client's rules:
// bodies over HttpClient::kMaxBodyBytes are dropped as they stream in, any status with a whole body is
// an answer, and a failure is a request with no whole answer. It gives up as the desktop client does
// (no answer within the connect time, or an answer that stalls), and on a deadline for the whole
// request; the browser decides redirects and which origins may answer (CORS).
#pragma once

#include "engine/net/curl_http_client.h"
#include "engine/net/http_client.h"

#include <functional>
#include <map>

namespace engine {

class FetchHttpClient final : public HttpClient {
public:
    // The desktop client's time-outs: the connect time stands for the wait for an answer's start.
    explicit FetchHttpClient(EventLoop& loop, HttpTimeouts timeouts = {});
    // Requests still under way are abandoned: their answers are dropped when they come.
    ~FetchHttpClient() override;

    // Called by the page's script when a request ends; `outcome` is an HttpOutcome.
    static void finish(int id, int outcome, long status, const char* body, std::size_t size, const char* error);

protected:
    void start(const std::string& url, std::function<void(HttpResponse)> onFinish) override;

private:
    HttpTimeouts m_timeouts;
    std::map<int, std::function<void(HttpResponse)>> m_pending;
};

} // namespace engine
