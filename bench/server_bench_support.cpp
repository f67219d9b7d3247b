// Processes, sockets and the keep-alive load of the server benchmarks. Loopback only.
#include "bench/server_bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// The result goes straight to poll(), where zero means look once without waiting and a negative
// number would wait without end, so a passed deadline is clamped to 0.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

Program::Program(const std::string& path, const std::vector<std::string>& args)
{
    // Output goes to a file, so that a busy log never blocks the program on a full pipe.
    char name[] = "/tmp/numbrook-bench-outXXXXXX";
    m_out = mkstemp(name);
    // The name goes at once, but the file lives on while a descriptor is open, so nothing is left
    // in /tmp however the run ends.
    unlink(name);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(m_out, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which exit() would run and flush a second time.
        _exit(127);
    }
}

Program::~Program()
{
    stop();
    if (m_out >= 0)
        close(m_out);
}

std::string Program::waitForLine(const std::string& part, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    do {
        std::string all;
        char buffer[4096];
        ssize_t n;
        off_t at = 0;
        // The descriptor shares its file offset with the child's standard output, so pread with
        // its own position is used: read or lseek would move the place where the child writes
        // next. Every pass starts again at 0 and stops after about 1 MiB, so a line beyond that is
        // not found.
        while ((n = pread(m_out, buffer, sizeof buffer, at)) > 0 && all.size() < (1 << 20)) {
            all.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        std::istringstream lines(all);
        std::string line;
        while (std::getline(lines, line))
            if (line.find(part) != std::string::npos)
                return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return "";
}

void Program::stop()
{
    // Makes a second call harmless, as when the destructor follows an explicit stop(). It also
    // keeps -1 away from kill(), which would signal every process this user may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // 100 polls 50 ms apart give the program about five seconds to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int runToEnd(const std::string& path, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // Death by a signal yields -1, as a failed fork does; a program that could not be executed
    // yields 127.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

long statusKiB(int pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The match must begin the line and include the colon. For "VmRSS:     5120 kB" stol skips the
    // blanks, stops at " kB" and gives 5120. A process that is gone has no file, so the loop does
    // not run.
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::size_t raiseDescriptorLimit()
{
    rlimit fds {};
    getrlimit(RLIMIT_NOFILE, &fds);
    fds.rlim_cur = fds.rlim_max;
    setrlimit(RLIMIT_NOFILE, &fds);
    // Read back because setrlimit's result is not checked: the caller gets the limit in force.
    getrlimit(RLIMIT_NOFILE, &fds);
    return static_cast<std::size_t>(fds.rlim_cur);
}

std::string sourceAddress(int net, std::size_t index, std::size_t perAddress)
{
    // With perAddress 500, index 1200 gives n = 2 and so 127.net.0.3. The last number stays within
    // 1 to 250, and perAddress must not be zero.
    const std::size_t n = index / perAddress;
    return "127." + std::to_string(net) + "." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
}

// The caller keeps `pending` between calls on one connection: bytes past this answer stay there
// for the next call. On a timeout or a closed connection `complete` stays false, though `status`
// may be set already if the headers had arrived.
HttpAnswer readAnswer(int fd, std::string& pending, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    HttpAnswer answer;
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    for (;;) {
        if (headEnd == std::string::npos && (headEnd = pending.find("\r\n\r\n")) != std::string::npos) {
            if (pending.rfind("HTTP/1.", 0) == 0 && pending.size() > 12)
                answer.status = std::atoi(pending.c_str() + 9);
            std::string head = pending.substr(0, headEnd);
            for (auto& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Searching from the line break keeps a longer header name with the same ending from
            // matching; 17 is the length of the searched text. Without the header the body counts
            // as empty.
            const auto at = head.find("\r\ncontent-length:");
            length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
            headEnd += 4;
        }
        if (headEnd != std::string::npos && pending.size() >= headEnd + length) {
            answer.body = pending.substr(headEnd, length);
            pending.erase(0, headEnd + length);
            answer.complete = true;
            return answer;
        }
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, msLeft(deadline)) <= 0)
            return answer;
        char buffer[65536];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return answer;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

HttpAnswer getOnce(int port, const std::string& target, std::chrono::milliseconds limit, const std::string& source)
{
    const int fd = connectFrom(source, port);
    if (fd < 0)
        return {};
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string pending;
    HttpAnswer answer = readAnswer(fd, pending, limit);
    close(fd);
    return answer;
}

Throughput measureThroughput(int port, const std::string& target, std::size_t threads,
                             std::chrono::milliseconds duration, std::size_t expectedBodyBytes)
{
    std::atomic<std::size_t> answered { 0 };
    std::atomic<std::size_t> failed { 0 };
    std::atomic<bool> go { false };
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::thread> clients;
    // A plain variable shared by the threads: it is written before `go` is set and read only after
    // `go` is seen, and that order makes it visible to them.
    Clock::time_point end;
    for (std::size_t t = 0; t < threads; ++t) {
        clients.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            int fd = connectFrom("127.0.0.1", port);
            std::string pending;
            std::size_t mine = 0;
            while (Clock::now() < end) {
                if (fd < 0 || send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
                    ++failed;
                    if (fd >= 0)
                        close(fd);
                    fd = connectFrom("127.0.0.1", port);
                    pending.clear();
                    continue;
                }
                const HttpAnswer a = readAnswer(fd, pending, std::chrono::seconds(5));
                if (a.complete && a.status == 200 && a.body.size() == expectedBodyBytes) {
                    ++mine;
                } else {
                    // A keep-alive connection that the server ends after some requests (nginx: 1000) is not
                    // a failure; a wrong or partial answer is.
                    if (a.status != 0 || !pending.empty())
                        ++failed;
                    close(fd);
                    fd = connectFrom("127.0.0.1", port);
                    pending.clear();
                }
            }
            // Added once per thread, so that the clients do not contend for a shared counter while
            // being measured.
            answered += mine;
            if (fd >= 0)
                close(fd);
        });
    }
    const auto start = Clock::now();
    end = start + duration;
    go = true;
    for (auto& c : clients)
        c.join();
    // Taken after the joins, since an answer begun just before `end` may finish after it; the rate
    // divides by the time really spent.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return { static_cast<double>(answered) / seconds, answered.load(), failed.load() };
}

std::string readWhole(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace bench
