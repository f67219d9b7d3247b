// The HTTP client on libcurl, which it loads with the first request. A worker thread drives the requests
// and is there only while one is open.
#pragma once

#include "engine/net/http_client.h"

#include <chrono>
#include <memory>

namespace engine {

// A connection (with its TLS handshake) that takes longer than this fails.
constexpr std::chrono::milliseconds kConnectTimeout { 10000 };
// An answer that brings fewer than kStallBytesPerSecond on average over kStallTime fails: a server that
// never answers, or drips, ends within the connect time plus this; a slow but steady answer still completes.
constexpr std::chrono::seconds kStallTime { 10 };
constexpr long kStallBytesPerSecond { 32 };
// No request lasts longer than this from its start, however steadily it drips: a bank at the body cap
// (8 MiB) arriving at 64 KB a second takes 128 to 131 s, and this leaves it a margin.
constexpr std::chrono::seconds kRequestDeadline { 150 };

// When a request gives up.
struct HttpTimeouts {
    std::chrono::milliseconds connect { kConnectTimeout };
    std::chrono::seconds stallTime { kStallTime };
    long stallBytesPerSecond { kStallBytesPerSecond };
    std::chrono::milliseconds whole { kRequestDeadline };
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
