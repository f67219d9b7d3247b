// numbrook-server against clients that ask too much: oversized requests, pipelined ones, more connections
// than it holds, and requests that never end. How fast it copes is measured in bench/, not here.
#include "tests/support/child_process.h"
#include "tests/support/raw_client.h"
#include "tests/support/test_app.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;

const std::string kBankDir = std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank";
const std::string kPath = "/quizdepot/php/getcourses.php";
const std::string kGood = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// True once the server has closed the connection.
bool isClosed(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    if (poll(&p, 1, 0) <= 0)
        return false;
    char byte;
    const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN);
}

std::string statusLine(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

TEST(QuestionServerLimits, RefusesOversizedRequestsAndServesOnAfterwards)
{
    ServerProcess server(kBankDir);
    struct Case {
        std::string name;
        std::string request;
        int status;
    };
    const std::string tail = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::vector<Case> cases = {
        { "headers just under 16 KB", "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nX-Big: "
              + std::string(15 * 1024, 'a') + "\r\nConnection: close\r\n\r\n", 200 },
        { "one header over 16 KB", "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nX-Big: "
              + std::string(17 * 1024, 'a') + "\r\n\r\n", 431 },
        { "many headers over 16 KB in all", [&] {
              std::string r = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n";
              for (int i = 0; i < 400; ++i)
                  r += "X-Many-" + std::to_string(i) + ": " + std::string(40, 'b') + "\r\n";
              return r + "\r\n";
          }(), 431 },
        { "headers of a megabyte", "GET / HTTP/1.1\r\nX-Huge: " + std::string(1 << 20, 'c') + "\r\n\r\n", 431 },
        // Fields with nothing in them weigh as much as any others.
        { "empty fields over 16 KB in all", [&] {
              std::string r = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n";
              for (int i = 0; i < 5000; ++i)
                  r += "a:\r\n";
              return r + "Connection: close\r\n\r\n";
          }(), 431 },
        { "a megabyte of empty fields", "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n"
              + [] { std::string r; for (int i = 0; i < 250000; ++i) r += "a:\r\n"; return r; }() + "\r\n", 431 },
        { "a target over 8 KB", "GET " + kPath + "?grade=1&subject=M&pad=" + std::string(9 * 1024, 'd') + tail, 414 },
        { "a target over 16 KB", "GET /" + std::string(20 * 1024, 'e') + tail, 414 },
        { "a body over 16 KB", "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n"
              + std::string(20000, 'f'), 413 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = rawExchange(server.port(), c.request);
        EXPECT_EQ(answer.substr(0, 13), "HTTP/1.1 " + std::to_string(c.status) + " ") << statusLine(answer);
        // Nothing of it lingers to trouble the next client.
        EXPECT_EQ(statusLine(rawExchange(server.port(), kGood)), "HTTP/1.1 200 OK");
    }
    ASSERT_TRUE(server.waitForRequests(cases.size() * 2, std::chrono::seconds(10)));
    const auto lines = server.requestLines();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_NE(lines[2 * i].find("\" " + std::to_string(cases[i].status) + " "), std::string::npos) << lines[2 * i];
}

TEST(QuestionServerLimits, RefusesAFramingItCannotEndOrAMissingHostAndCloses)
{
    ServerProcess server(kBankDir);
    const std::string line = "GET " + kPath + "?grade=1&subject=M ";
    // Each is followed on the same connection by a request that must never be answered: behind a lenient
    // proxy it would be a request smuggled in.
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";
    struct Case {
        std::string name;
        std::string request;
    };
    const std::vector<Case> refused = {
        { "a last coding that is not chunked", line + "HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n" },
        { "chunked, then identity", line + "HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n" },
        { "identity alone", line + "HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n" },
        { "an empty coding", line + "HTTP/1.1\r\nHost: x\r\nTransfer-Encoding:\r\n\r\n" },
        { "chunked in HTTP/1.0", line + "HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" },
        { "HTTP/1.1 with no Host", line + "HTTP/1.1\r\n\r\n" },
        { "two Host fields", line + "HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n" },
        { "two Host fields in HTTP/1.0", line + "HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string answer = rawExchange(server.port(), c.request + smuggled);
        EXPECT_EQ(statusesOf(answer), std::vector<int> { 400 }) << answer.substr(0, 200);
    }
    // What is well framed is still answered, and the connection goes on.
    const std::vector<Case> served = {
        { "a chunked body", line + "HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n" },
        { "HTTP/1.0 with no Host", line + "HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" },
        { "one Host", line + "HTTP/1.1\r\nHost: x\r\n\r\n" },
    };
    for (const auto& c : served) {
        SCOPED_TRACE(c.name);
        const std::string answer = rawExchange(server.port(), c.request + kGood);
        EXPECT_EQ(statusesOf(answer), (std::vector<int> { 200, 200 })) << answer.substr(0, 200);
    }
}

TEST(QuestionServerLimits, AnswersPipelinedRequestsInOrder)
{
    ServerProcess server(kBankDir);
    // A mix whose answers differ, so that an answer out of place shows.
    struct Case {
        std::string request;
        int status;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 100; ++i) {
        switch (i % 4) {
        case 0:
            cases.push_back({ "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n\r\n", 200 });
            break;
        case 1:
            cases.push_back({ "GET " + kPath + "?grade=" + std::to_string(100 + i) + "&subject=M HTTP/1.1\r\nHost: x\r\n\r\n", 404 });
            break;
        case 2:
            cases.push_back({ "GET " + kPath + "?grade=1 HTTP/1.1\r\nHost: x\r\n\r\n", 400 });
            break;
        default:
            cases.push_back({ "POST " + kPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 405 });
        }
    }
    std::string all;
    std::vector<int> expected;
    for (const auto& c : cases) {
        all += c.request;
        expected.push_back(c.status);
    }
    all += kGood;
    expected.push_back(200);
    const std::string answers = rawExchange(server.port(), all);
    EXPECT_EQ(statusesOf(answers), expected);
    // The 404s name their own grade, in the order asked.
    std::size_t at = 0;
    for (int i = 1; i < 100; i += 4) {
        at = answers.find("No questions for grade " + std::to_string(100 + i) + ",", at);
        EXPECT_NE(at, std::string::npos) << i;
    }
}

TEST(QuestionServerLimits, FinishesAnswersThatAClientTakesSlowly)
{
    // A bank larger than the system takes from one write, asked for by a client that reads only after a
    // while: the server must send the rest of each answer as room comes, on a connection it keeps open as
    // on one it closes.
    TempDir bankDir;
    std::string bank = "[";
    while (bank.size() < 5 * 1024 * 1024)
        bank += R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4},)";
    bank.back() = ']';
    std::ofstream(bankDir.path() + "/1-M.json") << bank;
    ServerProcess server(bankDir.path());
    const std::string keepAlive = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n\r\n";
    const int fd = connectFrom("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    const std::string both = keepAlive + kGood;
    send(fd, both.data(), both.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string answers = readUntilClosed(fd, std::chrono::seconds(20));
    close(fd);
    EXPECT_EQ(statusesOf(answers), (std::vector<int> { 200, 200 }));
    const auto first = answers.find(bank);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(answers.find(bank, first + bank.size()), std::string::npos);
}

TEST(QuestionServerLimits, HoldsConnectionsWithinItsLimitsInAllAndPerAddress)
{
    ServerProcess server(kBankDir, { "--max-connections", "3", "--max-per-address", "2" });
    const int port = server.port();
    // A connection shows by an answer that it was taken in: the threads take connections side by side, so
    // one made later may be taken first.
    const std::string keepAlive = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n\r\n";
    auto takenIn = [&](int fd) {
        send(fd, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL);
        return statusLine(readUntilClosed(fd, std::chrono::milliseconds(500))) == "HTTP/1.1 200 OK";
    };
    // Two connections from one address fill its share.
    const int first = connectFrom("127.0.0.1", port);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(takenIn(first));
    const int second = connectFrom("127.0.0.1", port);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(takenIn(second));
    ASSERT_TRUE(waitUntil([&] { return rawExchange(port, kGood, "127.0.0.1").rfind("HTTP/1.1 503 ", 0) == 0; },
                          std::chrono::seconds(10)));
    // Another address still gets through, and with it the whole server is full.
    const int third = connectFrom("127.0.0.2", port);
    ASSERT_GE(third, 0);
    send(third, kGood.data(), kGood.size(), MSG_NOSIGNAL);
    EXPECT_EQ(statusLine(readUntilClosed(third, std::chrono::seconds(10))), "HTTP/1.1 200 OK");
    close(third);
    // This one stays, and shows by its answer that it was taken in.
    int holding = -1;
    ASSERT_TRUE(waitUntil([&] {
        holding = connectFrom("127.0.0.2", port);
        if (takenIn(holding))
            return true;
        close(holding);
        return false;
    }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return rawExchange(port, kGood, "127.0.0.3").rfind("HTTP/1.1 503 ", 0) == 0; },
                          std::chrono::seconds(10)));
    // A connection that goes makes room again, for its own address too.
    close(first);
    close(holding);
    EXPECT_TRUE(waitUntil([&] { return statusLine(rawExchange(port, kGood, "127.0.0.1")) == "HTTP/1.1 200 OK"; },
                          std::chrono::seconds(10)));
    close(second);
    const auto lines = server.requestLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("\" 503 ") != std::string::npos; }));
}

TEST(QuestionServerLimits, EndsARequestThatOutlivesItsDeadline)
{
    ServerProcess server(kBankDir, { "--request-timeout", "1" });
    struct Case {
        std::string name;
        std::string sent;
        bool logged;  // A request begun and not finished is logged as 408; a silent connection just closes.
    };
    const std::vector<Case> cases = {
        { "silent", "", false },
        { "an unfinished header", "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nX-Slow: a", true },
        { "an unfinished body", "GET " + kPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nabc", true },
    };
    std::size_t expectedLines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectFrom("127.0.0.1", server.port());
        ASSERT_GE(fd, 0);
        send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
        // Keeps dribbling: every byte comes well within any idle time-out, yet the request never ends.
        bool closed = false;
        for (int i = 0; i < 50 && !closed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!c.sent.empty())
                send(fd, "a", 1, MSG_NOSIGNAL);
            closed = isClosed(fd);
        }
        EXPECT_TRUE(closed);
        close(fd);
        expectedLines += c.logged;
        if (c.logged) {
            ASSERT_TRUE(server.waitForRequests(expectedLines, std::chrono::seconds(10)));
            EXPECT_NE(server.requestLines().back().find("\" 408 0"), std::string::npos) << server.requestLines().back();
        }
    }
    EXPECT_EQ(server.requestLines().size(), expectedLines);
}

} // namespace

namespace {

TEST(QuestionServerLimits, RefusesUnusableLimitsNamingTheOption)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        { { "--max-connections", "0" }, "--max-connections takes a whole number from 1 to 1000000" },
        { { "--max-connections", "-5" }, "--max-connections takes a whole number from 1 to 1000000" },
        { { "--max-per-address", "many" }, "--max-per-address takes a whole number from 1 to 1000000" },
        { { "--request-timeout", "3601" }, "--request-timeout takes a whole number from 1 to 3600" },
        { { "--threads", "65" }, "--threads takes a whole number from 1 to 64" },
        { { "--threads" }, "--threads needs a value" },
        { { "--web" }, "--web needs a value" },
        { { "--listen", "127.0.0.1:0", "--nonsense" }, "unknown option '--nonsense' (see --help)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto result = runProgram(NUMBROOK_SERVER_BINARY, c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "numbrook-server: " + c.message + "\n");
    }
    const auto help = runProgram(NUMBROOK_SERVER_BINARY, { "--help" });
    for (const char* option : { "--bank DIR", "--listen HOST:PORT", "--web DIR", "--export DIR", "--max-connections N",
                                "--max-per-address N", "--request-timeout S", "--threads N", "--help" })
        EXPECT_NE(help.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
}

} // namespace
