// Child processes through posix_spawn, with a reader thread per output pipe.
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Starts a program with its output going into two pipes and gathers what it writes while the test
// runs on. One thread per pipe fills the shared buffers under a mutex, and a condition variable
// wakes whoever waits for a line. Reaping the child also joins the readers, so once wait has given
// an exit code the collected output is complete. The server wrapper builds on this: it learns its
// port from the child's first messages and counts requests from its log lines.
extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
{
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "no pipes for " << program;
        return;
    }
    std::vector<std::string> words { program };
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of `words`, so that vector must be complete before they
    // are taken and must outlive the spawn.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write ends, or the readers would never see the end of the
    // output.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << strerror(rc);
        close(out[0]);
        close(err[0]);
        return;
    }
    m_pid = pid;
    // Separate readers keep a child from blocking on a full pipe while the other one is being
    // drained.
    m_outReader = std::thread([this, fd = out[0]] { readAll(fd, true); });
    m_errReader = std::thread([this, fd = err[0]] { readAll(fd, false); });
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_exit) {
        kill(m_pid, SIGKILL);
        wait(std::chrono::seconds(10));
    }
    if (m_outReader.joinable())
        m_outReader.join();
    if (m_errReader.joinable())
        m_errReader.join();
}

void ChildProcess::readAll(int fd, bool isOut)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!isOut) {
            m_err.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A read can end in the middle of a line: after "ab\ncd" the line "ab" is stored and "cd"
        // waits here for the rest.
        m_outPartial.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = m_outPartial.find('\n')) != std::string::npos) {
            m_outLines.push_back(m_outPartial.substr(0, nl));
            m_outPartial.erase(0, nl + 1);
        }
        m_changed.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Output that ends without a newline still counts as a last line.
    if (isOut && !m_outPartial.empty()) {
        m_outLines.push_back(m_outPartial);
        m_outPartial.clear();
    }
    --m_readersLeft;
    m_changed.notify_all();
}

std::optional<std::string> ChildProcess::waitForLine(const std::string& part, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<std::string> found;
    // The search covers all lines from the start, so one that came before the call is found too.
    // It gives up early once both readers have ended, since no more lines can come.
    m_changed.wait_for(lock, limit, [&] {
        for (const auto& line : m_outLines) {
            if (line.find(part) != std::string::npos) {
                found = line;
                return true;
            }
        }
        return m_readersLeft == 0;
    });
    return found;
}

std::vector<std::string> ChildProcess::outLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outLines;
}

std::string ChildProcess::errText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_err;
}

void ChildProcess::signal(int signal)
{
    // After the child is reaped its pid may belong to another process, so nothing is sent then.
    if (m_pid > 0 && !m_exit)
        kill(m_pid, signal);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit)
{
    if (m_exit || m_pid <= 0)
        return m_exit;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // Polling comes before the deadline check, so even a limit of zero notices a child that
        // has already ended.
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // A child ended by SIGKILL (9) gives 137.
            m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_exit) {
        // The pipes close with the child; the readers finish on their own.
        if (m_outReader.joinable())
            m_outReader.join();
        if (m_errReader.joinable())
            m_errReader.join();
    }
    return m_exit;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args)
{
    ChildProcess child(program, args);
    ProgramResult result;
    const auto code = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(code.has_value()) << program << " did not end";
    // On a timeout the code stays -1, and the destructor of `child` kills the program on return.
    result.exitCode = code.value_or(-1);
    for (const auto& line : child.outLines())
        result.out += line + "\n";
    result.err = child.errText();
    return result;
}

ServerProcess::ServerProcess(const std::string& bankDir, std::vector<std::string> extraArgs)
    : m_process(NUMBROOK_SERVER_BINARY, [&] {
          std::vector<std::string> args { "--bank", bankDir, "--listen", "127.0.0.1:0" };
          args.insert(args.end(), extraArgs.begin(), extraArgs.end());
          return args;
      }())
{
    const auto line = m_process.waitForLine("listening on http://127.0.0.1:", std::chrono::seconds(30));
    if (!line) {
        ADD_FAILURE() << "numbrook-server did not start: " << m_process.errText();
        return;
    }
    const auto colon = line->find(':', line->find("127.0.0.1"));
    m_port = std::stoi(line->substr(colon + 1));
}

ServerProcess::~ServerProcess()
{
    // The server gets ten seconds to end by itself; after that the destructor of m_process kills
    // it.
    m_process.signal(SIGTERM);
    m_process.wait(std::chrono::seconds(10));
}

std::vector<std::string> ServerProcess::requestLines() const
{
    std::vector<std::string> lines;
    for (const auto& line : m_process.outLines()) {
        // Lines that start with this prefix are the server's own messages, such as the one naming
        // its port, and do not count as requests.
        if (line.rfind("numbrook-server:", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

} // namespace testing_support

namespace testing_support {

bool ServerProcess::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const
{
    return waitUntil([&] { return requestLines().size() >= count; }, limit);
}

} // namespace testing_support
