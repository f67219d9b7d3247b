// What the server benchmarks share: starting a server program on loopback, its memory, raw HTTP/1.1
// exchanges from chosen loopback source addresses, and a keep-alive load for requests per second.
#pragma once

#include "tests/support/loopback_connect.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// A child process whose standard output is collected; killed (SIGKILL after SIGTERM) when it goes.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& args);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int pid() const { return m_pid; }
    // The first output line containing `part`, waiting up to `limit`; empty when none came.
    std::string waitForLine(const std::string& part, std::chrono::milliseconds limit);
    void stop();

private:
    int m_pid { -1 };
    int m_out { -1 };
    std::string m_seen;
};

// Runs a program to its end with its output dropped; its exit code, or -1.
int runToEnd(const std::string& path, const std::vector<std::string>& args);

// A field of /proc/PID/status in KiB (VmRSS, VmHWM), or -1.
long statusKiB(int pid, const std::string& field);

// Raises this process's descriptor limit as far as the system allows; the limit reached.
std::size_t raiseDescriptorLimit();

using testing_support::Connect;
using testing_support::connectFrom;

// The source address for the `index`th connection when at most `perAddress` share one, in 127.`net`.x.y.
std::string sourceAddress(int net, std::size_t index, std::size_t perAddress);

struct HttpAnswer {
    int status { 0 };
    std::string body;
    bool complete { false };
};

// Reads one answer (status line, headers, Content-Length body) from `pending` and the socket.
HttpAnswer readAnswer(int fd, std::string& pending, std::chrono::milliseconds limit);

// One GET on a new connection, answered in full within `limit`.
HttpAnswer getOnce(int port, const std::string& target, std::chrono::milliseconds limit,
                   const std::string& source = "127.0.0.1");

// Requests answered per second by `threads` clients, each on one keep-alive connection, for `duration`.
struct Throughput {
    double perSecond { 0 };
    std::size_t answered { 0 };
    std::size_t failed { 0 };
};
Throughput measureThroughput(int port, const std::string& target, std::size_t threads,
                             std::chrono::milliseconds duration, std::size_t expectedBodyBytes);

std::string readWhole(const std::string& path);

} // namespace bench
