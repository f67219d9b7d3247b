// A deliberately crude HTTP server on a loopback socket: it reads each request head and answers with
// bytes the test chooses, including answers no real server would give (cut short, oversized, none).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct RawReply {
    enum class Ending {
        Close,  // Closes the connection after sending.
        Hold,   // Keeps it open until the client goes or the server ends.
    };
    std::string bytes;          // Sent as they are: status line, headers and body, or any part of them.
    std::size_t fillBytes { 0 };  // Then this many spaces, in chunks, for as long as the client reads.
    Ending ending { Ending::Close };
    // When set, `bytes` go out this many at a time, with `dripEvery` between: a slow or a dripping server.
    std::size_t dripBytes { 0 };
    std::chrono::milliseconds dripEvery { 0 };
};

// An HTTP reply with a status, a Content-Length that matches the body and Connection: close.
std::string httpReply(int status, const std::string& body, const std::string& contentType = "application/json");

class RawHttpServer {
public:
    explicit RawHttpServer(RawReply reply);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The request lines ("GET /path?query HTTP/1.1") received so far.
    std::vector<std::string> requestLines() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // Bytes of the reply the client has taken, fill included.
    std::size_t bytesSent() const { return m_bytesSent.load(); }
    // True once a held connection has been closed by the client.
    bool waitForClientClose(std::chrono::milliseconds limit) const;

    // A loopback port with nothing listening on it.
    static int unusedPort();

private:
    void serve();
    void answer(int fd);

    RawReply m_reply;
    int m_listenFd { -1 };
    int m_wakePipe[2] { -1, -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::atomic<std::size_t> m_bytesSent { 0 };
    std::atomic<bool> m_clientClosed { false };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
    std::thread m_thread;
};

} // namespace testing_support
