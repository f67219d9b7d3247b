// Child processes for the benchmarks that measure whole programs: start, wait with resource use, signal,
// read the threads' context switches, and a private X server when there is no display.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename T>
T median(std::vector<T> values)
{
    if (values.empty())
        return T {};
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Child {
    pid_t pid { -1 };
    int out { -1 };  // The child's standard output, when asked for.
};

// Starts `program` with `args`; its standard error goes to /dev/null, its standard output to a pipe or /dev/null.
inline Child spawn(const std::string& program, const std::vector<std::string>& args, bool captureOut = false)
{
    int pipeFds[2] = { -1, -1 };
    if (captureOut && pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(captureOut ? pipeFds[1] : null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (captureOut)
        close(pipeFds[1]);
    return { pid, captureOut ? pipeFds[0] : -1 };
}

struct Ended {
    int status { -1 };
    long maxRssKb { 0 };
};

inline Ended waitFor(Child& child)
{
    Ended e;
    rusage usage {};
    if (wait4(child.pid, &e.status, 0, &usage) == child.pid)
        e.maxRssKb = usage.ru_maxrss;
    if (child.out >= 0)
        close(child.out);
    child = {};
    return e;
}

// Reads the child's standard output until a line contains `part`; false at its end or after `limit`.
inline bool waitForLine(const Child& child, const std::string& part, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    std::string seen;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p { child.out, POLLIN, 0 };
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(part) != std::string::npos)
            return true;
    }
}

// Voluntary and involuntary context switches of each thread of a process so far, by thread id: each is a wake-up.
using Switches = std::map<std::string, long>;

inline Switches contextSwitches(pid_t pid)
{
    Switches s;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        long total = 0;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        s[task.path().filename().string()] = total;
    }
    return s;
}

// Wake-ups between two readings, of the threads alive at the second.
inline long wakeUpsBetween(const Switches& before, const Switches& after)
{
    long n = 0;
    for (const auto& [tid, count] : after) {
        const auto it = before.find(tid);
        n += count - (it == before.end() ? 0 : it->second);
    }
    return n;
}

// Uses the desktop's display, or starts a private Xvfb when there is none; stops it at the end.
class Display {
public:
    Display()
    {
        const char* current = std::getenv("DISPLAY");
        if (current && *current)
            return;
        for (int n = 90; n < 120; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            m_server = spawn("/usr/bin/Xvfb", { ":" + std::to_string(n), "-nolisten", "tcp", "-screen", "0", "1280x1280x24" });
            for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
            return;
        }
    }
    ~Display()
    {
        if (m_server.pid > 0) {
            kill(m_server.pid, SIGTERM);
            waitFor(m_server);
        }
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

private:
    Child m_server;
};

} // namespace bench
