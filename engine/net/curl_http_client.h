// The HTTP client on libcurl, which it loads with the first request. A worker thread drives the requests
// and is there only while one is open.
#pragma once

#include "engine/net/http_client.h"

#include <chrono>
#include <memory>

namespace engine {

// When a request gives up: a connection (with its TLS handshake) that takes too long, or an answer that stalls.
struct HttpTimeouts {
    std::chrono::milliseconds connect { 10000 };
    // Fails when fewer than `stallBytesPerSecond` arrive on average over `stallTime`: a server that never
    // answers, or drips, ends within the connect time plus this; a slow but steady answer still completes.
    std::chrono::seconds stallTime { 10 };
    long stallBytesPerSecond { 32 };
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(EventLoop& loop, HttpTimeouts timeouts = {});
    // Aborts whatever is under way and returns without waiting for any answer.
    ~CurlHttpClient() override;

    // True while the worker thread is there: from a request's start until no request is open.
    bool workerRunning() const;

protected:
    void start(const std::string& url, std::function<void(HttpResponse)> onFinish) override;

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

// The libcurl client, as a host hands it to a launch.
HttpClientFactory curlHttpClient();

} // namespace engine
