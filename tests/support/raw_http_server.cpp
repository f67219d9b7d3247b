// One connection at a time on its own thread; a pipe wakes it for the end.
#include "tests/support/raw_http_server.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace testing_support {

// Builds replies and serves them from a loopback socket on a background thread. The constructor
// opens the socket and the wake pipe, then starts serve, which accepts one connection at a time
// and hands it to answer. That reads a request head, records its first line, and sends the
// configured bytes, then the fill, then ends or holds the connection. The test thread sees
// progress through the mutex-guarded request lines and the atomic counters and flags. The
// destructor signals the pipe, joins the thread and closes the descriptors last.
std::string httpReply(int status, const std::string& body, const std::string& contentType)
{
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

namespace {

int listenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits for the socket or the wake pipe; true when the socket is ready.
bool ready(int fd, short events, int wakeFd, int timeoutMs = -1)
{
    pollfd fds[2] = { { fd, events, 0 }, { wakeFd, POLLIN, 0 } };
    const int n = poll(fds, 2, timeoutMs);
    // The wake pipe wins when both are ready, so a stop is not delayed by more traffic. Any event
    // on the socket counts, hangups and errors included, and the following call on it reports
    // them.
    return n > 0 && fds[0].revents != 0 && fds[1].revents == 0;
}

} // namespace

RawHttpServer::RawHttpServer(RawReply reply) : m_reply(std::move(reply))
{
    m_listenFd = listenOnLoopback(m_port);
    if (m_listenFd < 0 || pipe(m_wakePipe) != 0) {
        ADD_FAILURE() << "the raw server cannot listen";
        return;
    }
    // Started last, because serve uses the descriptors set above. After a failed setup there is no
    // thread, and the destructor's joinable check covers that.
    m_thread = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer()
{
    m_stopping = true;
    if (m_wakePipe[1] >= 0) {
        const char c = 0;
        // This byte is not read anywhere, so the pipe stays readable and later polls on it also
        // see the stop.
        [[maybe_unused]] const auto n = write(m_wakePipe[1], &c, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    // Closed after the join, so that the thread does not poll a descriptor number that is already
    // closed or reused. Those still at -1 were not opened.
    for (int fd : { m_listenFd, m_wakePipe[0], m_wakePipe[1] }) {
        if (fd >= 0)
            close(fd);
    }
}

// Lets the system choose a port by listening on it for a moment, then closes the socket. Gives 0
// if listening fails.
int RawHttpServer::unusedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(port);
    if (fd >= 0)
        close(fd);
    return port;
}

void RawHttpServer::serve()
{
    while (!m_stopping) {
        if (!ready(m_listenFd, POLLIN, m_wakePipe[0]))
            return;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        answer(fd);
        close(fd);
    }
}

// Serves one connection and leaves closing it to serve. It returns early when the client goes or
// the server stops.
void RawHttpServer::answer(int fd)
{
    std::string head;
    char buffer[4096];
    // The end of the head may be split across reads, so the search runs over all that has come. A
    // request body is not waited for.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!ready(fd, POLLIN, m_wakePipe[0]))
            return;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    {
        // Recorded before the reply goes out, so a test that has its answer also finds the request
        // line. The lock ends with this block and is not held through a slow or held reply.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requestLines.push_back(head.substr(0, head.find("\r\n")));
    }
    auto sendAll = [&](const char* data, std::size_t size) {
        while (size > 0) {
            if (!ready(fd, POLLOUT, m_wakePipe[0]))
                return false;
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            // Counts what the kernel accepted, which can run ahead of what the client has read.
            // The total runs over all connections.
            m_bytesSent += static_cast<std::size_t>(n);
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    // Without dripping, the whole reply is one piece. 10 bytes with dripBytes 4 go out as 4, 4 and
    // 2, with a pause before the second and the third. Empty bytes give a piece of 0, but then the
    // loop does not run.
    const std::size_t piece = m_reply.dripBytes > 0 ? m_reply.dripBytes : m_reply.bytes.size();
    for (std::size_t at = 0; at < m_reply.bytes.size(); at += piece) {
        if (at > 0 && m_reply.dripEvery.count() > 0) {
            // A pause that the server's end cuts short.
            pollfd wake { m_wakePipe[0], POLLIN, 0 };
            if (poll(&wake, 1, static_cast<int>(m_reply.dripEvery.count())) != 0)
                return;
        }
        if (!sendAll(m_reply.bytes.data() + at, std::min(piece, m_reply.bytes.size() - at)))
            return;
    }
    const std::string chunk(64 * 1024, ' ');
    for (std::size_t left = m_reply.fillBytes; left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        if (!sendAll(chunk.data(), n))
            return;
        left -= n;
    }
    if (m_reply.ending == RawReply::Ending::Hold) {
        // Reads until the client closes; anything it sends is ignored.
        while (ready(fd, POLLIN, m_wakePipe[0])) {
            if (recv(fd, buffer, sizeof buffer, 0) <= 0) {
                // Set in Hold mode alone and not reset, so waitForClientClose runs to its limit
                // for a reply that ends with Close.
                m_clientClosed = true;
                return;
            }
        }
        return;
    }
    shutdown(fd, SHUT_WR);
}

std::vector<std::string> RawHttpServer::requestLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestLines;
}

bool RawHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const
{
    return waitUntil([&] { return requestLines().size() >= count; }, limit);
}

bool RawHttpServer::waitForClientClose(std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_clientClosed) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testing_support
