// Runs one of the build's programs as a child process for a test: its standard output and error are
// collected line by line, and it can be signalled and waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    // Kills the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // The first line of standard output that contains `part`, waiting for it up to `limit`.
    std::optional<std::string> waitForLine(const std::string& part, std::chrono::milliseconds limit);
    std::vector<std::string> outLines() const;
    std::string errText() const;
    void signal(int signal);
    // The exit code (or 128 + the signal that ended it); nothing when it has not ended within `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit);

private:
    void readAll(int fd, bool isOut);

    int m_pid { -1 };
    std::optional<int> m_exit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_outLines;
    std::string m_outPartial;
    std::string m_err;
    int m_readersLeft { 2 };
    std::thread m_outReader;
    std::thread m_errReader;
};

// Runs a program to its end and gives its exit code and its standard output and error.
struct ProgramResult {
    int exitCode { -1 };
    std::string out;
    std::string err;
};
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args);

// A numbrook-server of this build on a free loopback port, stopped at the end.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& bankDir, std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    ChildProcess& process() { return m_process; }
    // The log's request lines so far.
    std::vector<std::string> requestLines() const;
    // Waits up to `limit` until the log holds at least `count` request lines; false when it does not.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;

private:
    ChildProcess m_process;
    int m_port { -1 };
};

} // namespace testing_support
