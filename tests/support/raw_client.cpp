// Plain sockets for the server tests.
#include "tests/support/raw_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace testing_support {

// Collects what a socket delivers and picks HTTP status codes out of it. rawExchange connects,
// sends the request and leaves reading to readUntilClosed, whose text statusesOf can then split
// into answers. One deadline covers the whole read, so a peer that trickles bytes cannot extend
// it, and what came before a timeout or an error is still returned.
std::string readUntilClosed(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p { fd, POLLIN, 0 };
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return answer;
        char buffer[65536];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return answer;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string rawExchange(int port, const std::string& request, const std::string& source, std::chrono::milliseconds limit)
{
    const int fd = connectFrom(source, port);
    if (fd < 0)
        return "";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer = readUntilClosed(fd, limit);
    close(fd);
    return answer;
}

std::vector<int> statusesOf(const std::string& answers)
{
    std::vector<int> statuses;
    std::size_t at = 0;
    while (at < answers.size() && answers.compare(at, 7, "HTTP/1.") == 0) {
        const auto headEnd = answers.find("\r\n\r\n", at);
        if (headEnd == std::string::npos)
            break;
        // The code starts 9 characters in, after "HTTP/1.1 ".
        statuses.push_back(std::atoi(answers.c_str() + at + 9));
        std::string head = answers.substr(at, headEnd - at);
        for (auto& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto length = head.find("\r\ncontent-length:");
        // Skips the blank line's 4 bytes and the body; 17 is the length of the searched header
        // text. With a 100-byte head and Content-Length 20, the next answer starts 124 bytes on.
        at = headEnd + 4 + (length == std::string::npos ? 0 : std::strtoul(head.c_str() + length + 17, nullptr, 10));
    }
    return statuses;
}

} // namespace testing_support
