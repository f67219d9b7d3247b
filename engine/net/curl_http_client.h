// The HTTP client on libcurl: one worker thread drives every request of a runtime.
#pragma once

#include "engine/net/http_client.h"

#include <memory>

namespace engine {

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(EventLoop& loop);
    // Aborts whatever is under way and returns without waiting for any answer.
    ~CurlHttpClient() override;

protected:
    void start(const std::string& url, std::function<void(HttpResponse)> onFinish) override;

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

// The libcurl client, as a host hands it to a launch.
HttpClientFactory curlHttpClient();

} // namespace engine
