// Asynchronous HTTP GET for apps: the answer reaches the caller later, on the event thread, as one event.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class EventLoop;

enum class HttpOutcome {
    Failed,    // No complete answer: no connection, a transport error, or the answer broke off.
    Answered,  // A status and the whole body.
    TooLarge,  // The body grew past the client's cap and was dropped.
};

struct HttpResponse {
    HttpOutcome outcome { HttpOutcome::Failed };
    long status { 0 };
    std::string body;
    std::string error;  // Why it failed, for diagnostics.
};

class HttpClient {
public:
    using OnDone = std::function<void(const HttpResponse& response)>;

    // Bodies above this are refused without being held whole.
    static constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

    explicit HttpClient(EventLoop& loop) : m_loop(loop) {}
    virtual ~HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET and returns at once. onDone runs once, on the event thread, in a pass of its own;
    // until it has run the loop counts the request as background work. A request still under way
    // when the client is destroyed is abandoned and onDone never runs.
    void get(const std::string& url, OnDone onDone);

    // While held, requests wait on the event thread (still counted as background work) and leave on
    // release(), in the order they were made. A launch holds them until its first frame is out, so that
    // starting the network never delays that frame.
    void hold() { m_held = true; }
    void release();
    bool held() const { return m_held; }

protected:
    // Sends the request. `onFinish` may be called from any thread, at most once.
    virtual void start(const std::string& url, std::function<void(HttpResponse)> onFinish) = 0;

private:
    EventLoop& m_loop;
    bool m_held { false };
    std::vector<std::function<void()>> m_waiting;
};

// Makes the HTTP client of a launch on its loop; the host chooses which.
using HttpClientFactory = std::function<std::unique_ptr<HttpClient>(EventLoop& loop)>;

} // namespace engine
