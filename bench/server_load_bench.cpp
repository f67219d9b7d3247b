// numbrook-server under hostile load on loopback, goal by goal, each reported as PASS or FAIL:
//   build/bench/server_load_bench [--server PATH] [--bank DIR] [-- server options...]
// 1,000 slow clients and 10,000 idle connections beside normal requests, 100 MB header floods, four 20 MB
// floods of empty header fields, 100 pipelined requests, a burst of 10,000 at once, and the server's memory
// through all of it (or through the one part --only names). Bounded in count and time.
#include "bench/server_bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Must stay in step with the file main() reads as the expected body, 1-M.json: grade 1, subject M.
// The parts that compare answers do so byte for byte.
const std::string kTarget = "/quizdepot/php/getcourses.php?grade=1&subject=M";
// Below the server's default limit per client address.
constexpr std::size_t kPerSource = 500;
// 65,536, in the unit statusKiB() returns, so that the two compare directly.
constexpr long kMemoryGoalKiB = 64 * 1024;

// Raised by report(), which is called from the main thread alone, and turned into the exit code by
// main().
int g_failures = 0;

void report(bool pass, const std::string& goal, const std::string& figures)
{
    // std::endl flushes, so each verdict shows as soon as its part is done, even when the output
    // is piped.
    std::cout << (pass ? "PASS  " : "FAIL  ") << goal << ": " << figures << std::endl;
    g_failures += pass ? 0 : 1;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Connections that the server has not closed: nothing to read and no hang-up.
std::size_t stillOpen(const std::vector<int>& fds)
{
    std::size_t open = 0;
    for (const int fd : fds) {
        pollfd p { fd, POLLIN, 0 };
        // A zero timeout asks for the state now. Data, an end of stream and an error all make poll
        // return 1, so a connection on which the server sent a timeout answer no longer counts as
        // open.
        open += poll(&p, 1, 0) == 0;
    }
    return open;
}

void closeAll(std::vector<int>& fds)
{
    for (const int fd : fds)
        close(fd);
    fds.clear();
}

// The idle connections come first and are measured alone, so the growth in memory is theirs; the
// slow clients are added afterwards. Both groups stay open while the normal requests are timed.
void slowAndIdle(int port, int pid, const std::string& expected, std::size_t idleCount, std::size_t slowCount)
{
    std::vector<int> idle;
    std::vector<int> slow;
    const long before = statusKiB(pid, "VmRSS");
    for (std::size_t i = 0; i < idleCount; ++i)
        if (const int fd = connectFrom(sourceAddress(1, i, kPerSource), port); fd >= 0)
            idle.push_back(fd);
    // Until the server has taken them all in.
    std::this_thread::sleep_for(milliseconds(1500));
    const long after = statusKiB(pid, "VmRSS");
    // Growth in KiB turned into bytes per connection: 5,000 KiB over 10,000 connections is 5,000 *
    // 1024 / 10,000 = 512 bytes. The test for an empty list avoids a division by zero.
    const double each = idle.empty() ? 0.0 : static_cast<double>(after - before) * 1024.0 / static_cast<double>(idle.size());
    report(!idle.empty() && each <= 1024.0, "an idle connection costs at most 1 KB of the server's memory",
           fixed(each) + " bytes each: resident " + fixed(static_cast<double>(before) / 1024.0) + " MiB before "
               + std::to_string(idle.size()) + " idle connections, " + fixed(static_cast<double>(after) / 1024.0)
               + " MiB with them");
    // Ends inside a header value, with no line break, so each byte sent later lengthens the same
    // header and the request stays unfinished.
    const std::string start = "GET " + kTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (std::size_t i = 0; i < slowCount; ++i) {
        // The first argument differs in each part that uses sourceAddress (1 idle, 2 slow, 3
        // burst, 4 and 5 floods), so connections of one part do not count against the per-address
        // limit of another. 1,000 slow clients at 500 per address use two addresses.
        if (const int fd = connectFrom(sourceAddress(2, i, kPerSource), port); fd >= 0) {
            send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            slow.push_back(fd);
        }
    }
    // Each slow client sends one more header byte a second, never ending its headers.
    std::atomic<bool> done { false };
    // Walks `slow` by reference without a lock, so the vector must not change, nor its descriptors
    // be closed, until this thread is joined. MSG_DONTWAIT keeps one full socket from holding up
    // the others.
    std::thread dribble([&] {
        while (!done) {
            for (const int fd : slow)
                send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            // The second is slept in tenths, so that the thread sees `done` within about 100 ms.
            for (int i = 0; i < 10 && !done; ++i)
                std::this_thread::sleep_for(milliseconds(100));
        }
    });
    std::this_thread::sleep_for(milliseconds(300));

    constexpr int kProbes = 50;
    std::vector<double> times;
    int good = 0;
    for (int i = 0; i < kProbes; ++i) {
        const auto begin = Clock::now();
        const HttpAnswer a = getOnce(port, kTarget, milliseconds(5000));
        times.push_back(ms(Clock::now() - begin));
        good += a.complete && a.status == 200 && a.body == expected;
        std::this_thread::sleep_for(milliseconds(20));
    }
    // Counted while the slow clients are still sending and before anything is closed here, so a
    // missing connection was ended by the server or was not made at all.
    const std::size_t idleOpen = stillOpen(idle);
    const std::size_t slowOpen = stillOpen(slow);
    done = true;
    dribble.join();
    std::sort(times.begin(), times.end());
    // Compared with the numbers asked for, not with the sizes of the lists: a connection that
    // failed at the start fails the goal too.
    const bool held = idleOpen == idleCount && slowOpen == slowCount;
    // After the sort the last entry is the slowest request and entry 25 of 50 serves as the
    // median. One request of 100 ms or more is enough to fail.
    report(good == kProbes && times.back() < 100.0 && held,
           "a normal request within 100 ms beside " + std::to_string(slowCount) + " slow clients and "
               + std::to_string(idleCount) + " idle connections",
           std::to_string(good) + "/" + std::to_string(kProbes) + " answered, max " + fixed(times.back())
               + " ms, median " + fixed(times[times.size() / 2]) + " ms; still open: " + std::to_string(idleOpen)
               + " idle, " + std::to_string(slowOpen) + " slow");
    closeAll(idle);
    closeAll(slow);
}

// Sends up to `bytes` of one endless header as fast as the server takes it, reading as it goes.
int floodHeaders(int port, std::size_t index, std::size_t bytes)
{
    // One connection per address, so flood 3 comes from 127.4.0.4. Non-blocking, because this loop
    // has to notice an answer while it still has data to send.
    const int fd = connectFrom(sourceAddress(4, index, 1), port, Connect::NonBlocking);
    if (fd < 0)
        return 0;
    const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Flood: ";
    const std::string chunk(64 * 1024, 'a');
    std::string outgoing = head;
    std::string incoming;
    std::size_t sent = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        // Write readiness is dropped once enough is sent; otherwise poll would return at once for
        // a writable socket and the loop would spin instead of waiting for the answer.
        pollfd p { fd, static_cast<short>(POLLIN | (sent < bytes ? POLLOUT : 0)), 0 };
        // A full second with neither an answer nor room to send ends the flood.
        if (poll(&p, 1, 1000) <= 0)
            break;
        // Reading goes before sending, since the refusal can arrive when most of the flood is
        // unsent, and a failed send leaves the loop.
        if (p.revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            incoming.append(buffer, static_cast<std::size_t>(n));
        }
        if ((p.revents & POLLOUT) && sent < bytes) {
            // Refilled only when empty. A send may take part of the chunk, say 40,000 of 65,536
            // bytes, and the 25,536 left go out on the next round.
            if (outgoing.empty())
                outgoing = chunk;
            const ssize_t n = send(fd, outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN)
                break;
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                outgoing.erase(0, static_cast<std::size_t>(n));
            }
        }
        if (p.revents & (POLLHUP | POLLERR))
            break;
    }
    close(fd);
    // Judged by the start of what came back, however much was sent. Any other answer, or none,
    // gives 0.
    return incoming.rfind("HTTP/1.1 431", 0) == 0 ? 431 : 0;
}

void headerFloods(int port, int pid, const std::string& expected)
{
    const long before = statusKiB(pid, "VmRSS");
    constexpr int kFloods = 10;
    std::atomic<int> refused { 0 };
    std::vector<std::thread> floods;
    // `i` is captured by value because the loop changes it while the threads start. The comparison
    // adds 1 for a flood refused with 431 and 0 otherwise; 100u << 20 is 104,857,600 bytes.
    for (int i = 0; i < kFloods; ++i)
        floods.emplace_back([&, i] { refused += floodHeaders(port, static_cast<std::size_t>(i), 100u << 20) == 431; });
    for (auto& t : floods)
        t.join();
    // The floods are over and their sockets closed by now; the pause gives the server time to let
    // go of them before its memory is read.
    std::this_thread::sleep_for(milliseconds(1500));
    const long after = statusKiB(pid, "VmRSS");
    const HttpAnswer a = getOnce(port, kTarget, milliseconds(2000));
    const bool normal = a.complete && a.status == 200 && a.body == expected;
    // The limit on growth is 4,096 KiB, or 4 MiB, for all ten floods together. Memory that shrank
    // passes as well.
    report(refused == kFloods && normal && after - before < 4096,
           "headers over 16 KB get 431 and cost nothing afterwards",
           std::to_string(refused.load()) + "/" + std::to_string(kFloods) + " floods of 100 MB refused with 431; memory "
               + std::to_string(before / 1024) + " MiB before, " + std::to_string(after / 1024)
               + " MiB after; a normal request then " + (normal ? "answered" : "NOT answered"));
}

// One request of `fields` empty header fields, handed to the system in one call as a script would send it;
// the status of the answer, or 0.
int sendEmptyFields(int port, std::size_t index, std::size_t fields)
{
    const int fd = connectFrom(sourceAddress(5, index, 1), port);
    if (fd < 0)
        return 0;
    std::string request = "GET " + kTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Four bytes for each "a:\r\n", plus room for the closing lines, so the string is allocated
    // once: 5,000,000 fields make 20,000,000 bytes.
    request.reserve(request.size() + fields * 4 + 32);
    for (std::size_t i = 0; i < fields; ++i)
        request += "a:\r\n";
    request += "Connection: close\r\n\r\n";
    // The result is not checked, because a server that refuses early may cut the sending short.
    // What counts is the status read afterwards, and MSG_NOSIGNAL keeps a closed connection from
    // killing the benchmark with SIGPIPE.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string pending;
    const HttpAnswer answer = readAnswer(fd, pending, milliseconds(30000));
    close(fd);
    return answer.status;
}

// Four clients at once, each with 5,000,000 empty fields (20 MB): every byte of a header block counts.
void emptyFieldFloods(int port, int pid, const std::string& expected)
{
    const long before = statusKiB(pid, "VmRSS");
    constexpr int kFloods = 4;
    std::atomic<int> refused { 0 };
    std::vector<std::thread> floods;
    const auto start = Clock::now();
    for (int i = 0; i < kFloods; ++i)
        floods.emplace_back([&, i] { refused += sendEmptyFields(port, static_cast<std::size_t>(i), 5000000) == 431; });
    // Another client meanwhile.
    std::this_thread::sleep_for(milliseconds(20));
    const auto asked = Clock::now();
    // Asked from the main thread while the four flood threads run, so `waited` shows what an
    // ordinary client experiences beside them.
    const HttpAnswer during = getOnce(port, kTarget, milliseconds(2000));
    const double waited = ms(Clock::now() - asked);
    for (auto& t : floods)
        t.join();
    const double took = ms(Clock::now() - start);
    std::this_thread::sleep_for(milliseconds(1500));
    const long after = statusKiB(pid, "VmRSS");
    // VmHWM is the highest resident size since the server started, so it catches a peak that is
    // over before `after` is read, and it includes the parts that ran earlier.
    const long peak = statusKiB(pid, "VmHWM");
    const bool normal = during.complete && during.status == 200 && during.body == expected;
    report(refused == kFloods && normal && peak < kMemoryGoalKiB && after < kMemoryGoalKiB,
           "empty header fields count against the 16 KB limit, and four such clients leave the server under 64 MB",
           std::to_string(refused.load()) + "/" + std::to_string(kFloods) + " clients of 5,000,000 empty fields refused with 431 in "
               + fixed(took) + " ms; resident " + fixed(static_cast<double>(before) / 1024.0) + " MiB before, "
               + fixed(static_cast<double>(after) / 1024.0) + " MiB after, peak " + fixed(static_cast<double>(peak) / 1024.0)
               + " MiB; another client meanwhile " + (normal ? "answered in " + fixed(waited) + " ms" : "NOT answered"));
}

// All the requests go out before any answer is read. Since neighbouring requests expect different
// answers, a swapped, lost or repeated answer shows up as a mismatch.
void pipelined(int port, const std::string& expected)
{
    constexpr int kRequests = 100;
    std::string requests;
    for (int i = 0; i < kRequests; ++i) {
        // Every other one names a bank that is not there, by a number of its own, so that the order shows.
        const std::string target
            = i % 2 ? "/quizdepot/php/getcourses.php?grade=" + std::to_string(1000 + i) + "&subject=M" : kTarget;
        requests += "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }
    const int fd = connectFrom("127.0.0.1", port);
    send(fd, requests.data(), requests.size(), MSG_NOSIGNAL);
    // Lives across all the reads, because one receive can bring several answers and the surplus
    // belongs to the next.
    std::string pending;
    int inOrder = 0;
    for (int i = 0; i < kRequests; ++i) {
        const HttpAnswer a = readAnswer(fd, pending, milliseconds(5000));
        // Request 3, for example, asks for grade 1003 and must get a 404 whose body names "grade
        // 1003,"; request 4 must get the whole bank.
        const bool right = i % 2 ? a.status == 404 && a.body.find("grade " + std::to_string(1000 + i) + ",") != std::string::npos
                                 : a.status == 200 && a.body == expected;
        // Stops at the first mismatch, so the figure is the length of the correct run from the
        // start, not the total of correct answers.
        if (!a.complete || !right)
            break;
        ++inOrder;
    }
    close(fd);
    report(inOrder == kRequests, "pipelined requests answered in order",
           std::to_string(inOrder) + "/" + std::to_string(kRequests) + " answered, in order, on one connection");
}

// Opens every connection at once, sends each its request as soon as it is connected, and reads every answer.
void burst(int port, const std::string& expected, std::size_t count)
{
    struct Client {
        int fd { -1 };
        bool sent { false };
        std::string pending;
    };
    // Sized in full beforehand, since each client's index is its key in the epoll events and must
    // keep meaning the same client.
    std::vector<Client> clients(count);
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    const auto begin = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        clients[i].fd = connectFrom(sourceAddress(3, i, kPerSource), port, Connect::NonBlocking);
        // Not watched, and counted neither as answered nor as ended, so the goal cannot pass once
        // a connection fails here.
        if (clients[i].fd < 0)
            continue;
        epoll_event e {};
        // On a non-blocking socket, becoming writable is also the sign that the connection attempt
        // is over.
        e.events = EPOLLOUT | EPOLLIN;
        e.data.u64 = i;
        epoll_ctl(poller, EPOLL_CTL_ADD, clients[i].fd, &e);
    }
    const std::string request = "GET " + kTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::size_t answered = 0;
    std::size_t ended = 0;
    const auto deadline = begin + std::chrono::seconds(60);
    std::vector<epoll_event> events(1024);
    while (ended < count && Clock::now() < deadline) {
        const int n = epoll_wait(poller, events.data(), static_cast<int>(events.size()), 1000);
        for (int k = 0; k < n; ++k) {
            Client& c = clients[events[k].data.u64];
            if (c.fd < 0)
                continue;
            bool finished = false;
            if (!c.sent && (events[k].events & EPOLLOUT)) {
                // The request must go out whole in one call; a short or failed send ends this
                // client as unanswered.
                c.sent = send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
                epoll_event e {};
                e.events = EPOLLIN;
                e.data.u64 = events[k].data.u64;
                // Only reading is watched from here on. A connected socket is nearly always
                // writable, so keeping EPOLLOUT would wake the loop again and again for nothing.
                epoll_ctl(poller, EPOLL_CTL_MOD, c.fd, &e);
                finished = !c.sent;
            }
            if (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                char buffer[65536];
                // One receive per event is enough: epoll is level-triggered here and reports the
                // socket again while data remains. Hang-ups and errors come this way too, so that
                // recv tells which it was.
                const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
                if (got > 0)
                    c.pending.append(buffer, static_cast<std::size_t>(got));
                else if (got == 0 || errno != EAGAIN)
                    finished = true;
            }
            if (finished) {
                // The request asked for the connection to be closed, so its end marks the end of
                // the answer, and everything after the blank line is the body. A truncated body
                // fails the comparison.
                const auto head = c.pending.find("\r\n\r\n");
                answered += c.pending.rfind("HTTP/1.1 200", 0) == 0 && head != std::string::npos
                            && c.pending.substr(head + 4) == expected;
                close(c.fd);
                c.fd = -1;
                c.pending.clear();
                ++ended;
            }
        }
    }
    const double took = ms(Clock::now() - begin);
    // Clients still waiting when the 60 seconds ran out; those that finished have their descriptor
    // set to -1.
    for (auto& c : clients)
        if (c.fd >= 0)
            close(c.fd);
    close(poller);
    report(answered == count, "a burst of " + std::to_string(count) + " simultaneous requests answered in full",
           std::to_string(answered) + "/" + std::to_string(count) + " answered whole in " + fixed(took / 1000.0) + " s");
}

} // namespace

int main(int argc, char** argv)
{
    std::string serverPath = NUMBROOK_SERVER_BINARY;
    std::string bankDir = NUMBROOK_BANK_DIR;
    std::vector<std::string> extra;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--server" && i + 1 < argc)
            serverPath = argv[++i];
        else if (a == "--bank" && i + 1 < argc)
            bankDir = argv[++i];
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--")
            extra.assign(argv + i + 1, argv + argc), i = argc;
        else {
            // Also reached when an option that needs a value comes last. Exit code 2 marks a wrong
            // call or too low a descriptor limit, and 1 a failed goal or a server that did not
            // start.
            std::cerr << "Usage: server_load_bench [--server PATH] [--bank DIR] [--only slow|floods|empty-fields|pipelined|burst]"
                         " [-- server options...]\n";
            return 2;
        }
    }
    constexpr std::size_t kIdle = 10000;
    constexpr std::size_t kSlow = 1000;
    constexpr std::size_t kBurst = 10000;
    // Has to come before the server is started: a child process inherits the limit, and the server
    // needs a descriptor for each connection too.
    const std::size_t fds = raiseDescriptorLimit();
    // 10,000 + 1,000 + 200 = 11,200. The burst's 10,000 fit as well, because the idle and slow
    // connections are closed before it begins.
    if (fds < kIdle + kSlow + 200) {
        std::cerr << "server_load_bench: the descriptor limit is " << fds << "; it needs " << kIdle + kSlow + 200 << "\n";
        return 2;
    }
    const std::string expected = readWhole(bankDir + "/1-M.json");
    // Port 0 lets the system choose a free port, which is then read from the server's own output.
    // The extra options follow these.
    std::vector<std::string> args { "--bank", bankDir, "--listen", "127.0.0.1:0" };
    args.insert(args.end(), extra.begin(), extra.end());
    Program server(serverPath, args);
    const std::string line = server.waitForLine("listening on http://127.0.0.1:", milliseconds(10000));
    if (line.empty()) {
        std::cerr << "server_load_bench: " << serverPath << " did not start\n";
        return 1;
    }
    const int port = std::atoi(line.c_str() + line.find("127.0.0.1:") + 10);
    std::cout << serverPath << " on port " << port << ", pid " << server.pid() << std::endl;

    // Without --only every part runs. A name that matches none runs no part, and just the final
    // memory goal is reported.
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    if (wanted("slow"))
        slowAndIdle(port, server.pid(), expected, kIdle, kSlow);
    if (wanted("floods"))
        headerFloods(port, server.pid(), expected);
    if (wanted("empty-fields"))
        emptyFieldFloods(port, server.pid(), expected);
    if (wanted("pipelined"))
        pipelined(port, expected);
    if (wanted("burst"))
        burst(port, expected, kBurst);

    // Read while the server still runs, since its /proc entry goes with it. A server that died
    // gives -1, which the test for a positive peak turns into a failure.
    const long peak = statusKiB(server.pid(), "VmHWM");
    report(peak > 0 && peak < kMemoryGoalKiB, "the server's memory stays under 64 MB through all of it",
           "peak resident " + fixed(static_cast<double>(peak) / 1024.0) + " MiB");
    return g_failures == 0 ? 0 : 1;
}
