// numbrook-server as its users run it: the answers it gives, its log, many clients at once, slow clients,
// the checks at start, the export and a clean stop.
#include "tests/support/child_process.h"
#include "tests/support/loopback_connect.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <thread>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The tests use the bank in the source tree itself, so an expected body is read from the same file
// the server loads and needs no second copy here.
const std::string kBankDir = std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank";
const std::string kPath = "/quizdepot/php/getcourses.php";

std::string bankText()
{
    return readWhole(kBankDir + "/1-M.json");
}

// Sends raw bytes and gives back whatever comes before the server closes.
std::string rawExchange(int port, const std::string& request)
{
    // A failed connect gives an empty answer, which a caller then sees as a status line that does
    // not match.
    const int fd = testing_support::connectLoopback(port);
    if (fd < 0)
        return "";
    // Without MSG_NOSIGNAL, sending to a server that has already closed the connection would raise
    // SIGPIPE and end the whole test program.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    ssize_t n;
    // Reads until the server closes (0) or an error (-1). A request that leaves the connection
    // open would keep this loop waiting, so callers end with "Connection: close" or send something
    // the server hangs up on. The byte count goes along because the answer may hold NUL bytes and
    // the buffer is not terminated.
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return answer;
}

// Clients that start a request and then send one more header byte every half second, never finishing it,
// for at most half a minute.
class Dribblers {
public:
    // Opens the connections and sends the unfinished request on the calling thread, then leaves
    // the trickle to a thread of its own.
    Dribblers(int port, int count)
    {
        // The text stops inside the value of X-Slow, with no line end, so each "a" sent later only
        // makes that value longer and the header block stays open.
        const std::string start = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        for (int i = 0; i < count; ++i) {
            const int fd = testing_support::connectLoopback(port);
            // A connection that fails is skipped, so there may be fewer than asked for. Tests
            // check connected() before they rely on the number.
            if (fd < 0)
                continue;
            send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            m_fds.push_back(fd);
        }
        // Started only once m_fds is complete. From here on the list is just read, by this thread
        // and by connected(), and so needs no lock.
        m_thread = std::thread([this] {
            // 60 rounds of 500 ms make the half minute. The flag is looked at between rounds, so a
            // stop takes effect after about half a second at most.
            for (int round = 0; round < 60 && !m_stop; ++round) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                for (const int fd : m_fds)
                    send(fd, "a", 1, MSG_NOSIGNAL);
            }
        });
    }
    ~Dribblers()
    {
        // The order matters: the thread has to be told to stop before it is joined, and joined
        // before the descriptors are closed. Closed earlier, a number could be reused for another
        // connection and get a stray "a".
        m_stop = true;
        m_thread.join();
        for (const int fd : m_fds)
            close(fd);
    }
    std::size_t connected() const { return m_fds.size(); }

private:
    std::vector<int> m_fds;
    // Written by the destructor while the thread reads it, hence atomic.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

TEST(QuestionServer, ServesTheBankAsJson)
{
    ServerProcess server(kBankDir);
    httplib::Client client("127.0.0.1", server.port());
    const auto res = client.Get(kPath + "?grade=1&subject=M");
    // A result without a response is false, and the lines below would dereference it, so the test
    // ends here in that case.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, bankText());
}

// Sends each request as raw bytes, so that the target reaches the server exactly as written, dots,
// escapes and all, and then matches the log against the same list.
TEST(QuestionServer, RefusesMalformedQueriesUnknownBanksAndOtherMethods)
{
    ServerProcess server(kBankDir);
    struct Case {
        std::string request;
        int status;
    };
    // "Connection: close" makes the server end the connection after its answer, which is what ends
    // the read in rawExchange.
    const std::string tail = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Order and unknown parameters do not matter, but a missing, repeated, empty, overlong or
    // oddly spelled value is 400. The value is judged after decoding: %2e%2e%2f1 is ../1 and
    // refused like it. A well-formed query for a bank that does not exist is 404, so grade=2 gives
    // 404 while the nine digits of 123456789 give 400. getcoursesXphp shows that the dot in the
    // path is matched as a dot, not as any character. PATCH on an unknown path is 405, so the
    // method is judged before the path.
    const std::vector<Case> cases = {
        { "GET " + kPath + "?grade=1&subject=M" + tail, 200 },
        { "GET " + kPath + "?subject=M&grade=1&extra=x" + tail, 200 },
        { "GET " + kPath + "?grade=1" + tail, 400 },
        { "GET " + kPath + tail, 400 },
        { "GET " + kPath + "?grade=1&grade=2&subject=M" + tail, 400 },
        { "GET " + kPath + "?grade=../1&subject=M" + tail, 400 },
        { "GET " + kPath + "?grade=%2e%2e%2f1&subject=M" + tail, 400 },
        { "GET " + kPath + "?grade=1&subject=M%2Fx" + tail, 400 },
        { "GET " + kPath + "?grade=&subject=M" + tail, 400 },
        { "GET " + kPath + "?grade=123456789&subject=M" + tail, 400 },
        // A malformed escape anywhere in the target, where the server would not look at it too.
        { "GET " + kPath + "?grade=1&x=%zz&subject=M" + tail, 400 },
        { "GET " + kPath + "?grade=1&subject=M&x=%4" + tail, 400 },
        { "GET http://questions%zz.example" + kPath + "?grade=1&subject=M" + tail, 400 },
        { "GET " + kPath + "?grade=2&subject=M" + tail, 404 },
        { "GET " + kPath + "?grade=1&subject=E" + tail, 404 },
        { "GET /quizdepot/php/getcoursesXphp?grade=1&subject=M" + tail, 404 },
        { "GET /1-M.json" + tail, 404 },
        { "POST " + kPath + "?grade=1&subject=M" + tail, 405 },
        { "PUT " + kPath + "?grade=1&subject=M" + tail, 405 },
        { "DELETE " + kPath + "?grade=1&subject=M" + tail, 405 },
        { "OPTIONS " + kPath + "?grade=1&subject=M" + tail, 405 },
        { "PATCH /elsewhere" + tail, 405 },
    };
    for (const auto& c : cases) {
        const std::string answer = rawExchange(server.port(), c.request);
        // The space after the number is part of the comparison, so the status must be exactly
        // these three digits.
        const std::string expected = "HTTP/1.1 " + std::to_string(c.status) + " ";
        EXPECT_EQ(answer.substr(0, expected.size()), expected) << c.request << "\n" << answer.substr(0, 200);
        if (c.status == 405) {
            EXPECT_NE(answer.find("Allow: GET, HEAD\r\n"), std::string::npos) << c.request;
        }
        // Refusals must carry this header too, not only the bank.
        EXPECT_NE(answer.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos) << c.request;
    }
    // One log line per request, naming the address, the method, the target and the status.
    ASSERT_TRUE(server.waitForRequests(cases.size(), std::chrono::seconds(10)));
    // The requests were made one after another, each read to its end before the next, so line i
    // belongs to case i.
    const auto lines = server.requestLines();
    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(lines.size(), cases.size());
    const std::regex shape(R"(127\.0\.0\.1 "[A-Z]+ [^ ]+" [0-9]{3} [0-9]+)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        // The quote that closes the target is part of the search, so digits inside the target
        // cannot pass for the status.
        EXPECT_NE(lines[i].find("\" " + std::to_string(cases[i].status) + " "), std::string::npos) << lines[i];
    }
}

// Takes the answer to a GET as the model and builds from it, byte for byte, what HEAD must send.
TEST(QuestionServer, AnswersHeadAsGetWithoutTheBody)
{
    ServerProcess server(kBankDir);
    const std::string get = "GET " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string whole = rawExchange(server.port(), get);
    // The 4 keeps the blank line, "\r\n\r\n", with the header block. What follows must be the
    // whole bank, which proves the cut is in the right place.
    const std::string head = whole.substr(0, whole.find("\r\n\r\n") + 4);
    ASSERT_EQ(whole.substr(head.size()), bankText());
    // The same header block, the body's length included, with no body; the connection then goes on.
    const std::string headRequest = "HEAD " + kPath + "?grade=1&subject=M HTTP/1.1\r\nHost: x\r\n\r\n";
    // Three requests in one go on one connection. Only the last asks to close, so the read ends
    // after all three answers. A body sent after either HEAD would shift everything behind it and
    // break the comparison.
    const std::string answers = rawExchange(server.port(), headRequest + headRequest + get);
    const std::string keptHead = [&] {
        std::string h = head;
        // An answer that keeps the connection lacks this line, which is 17 characters and its line
        // end, 19 in all.
        h.erase(h.find("Connection: close\r\n"), 19);
        return h;
    }();
    EXPECT_EQ(answers, keptHead + keptHead + whole);
    // A 404 and a 400 as well.
    for (const std::string& target : { std::string("/nothing-here"), kPath + "?grade=1" }) {
        const std::string got = rawExchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const std::string gotHead = rawExchange(server.port(), "HEAD " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // Both requests ask to close here, so the header blocks must be equal without taking
        // anything out.
        EXPECT_EQ(gotHead, got.substr(0, got.find("\r\n\r\n") + 4)) << target;
    }
    ASSERT_TRUE(server.waitForRequests(7, std::chrono::seconds(10)));
    EXPECT_NE(server.requestLines()[1].find("\"HEAD " + kPath + "?grade=1&subject=M\" 200 0"), std::string::npos)
        << server.requestLines()[1];
}

// ESC followed by [2J clears the screen of a terminal, so the byte written raw would act on
// whoever views the log.
TEST(QuestionServer, LogsControlCharactersEscaped)
{
    ServerProcess server(kBankDir);
    rawExchange(server.port(), "GET " + kPath + "?grade=1\x1b[2J&subject=M HTTP/1.1\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    const std::string line = server.requestLines().front();
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    // Four visible characters, a backslash, x, 1 and b, stand in place of the one byte.
    EXPECT_NE(line.find("\\x1b"), std::string::npos) << line;
}

// The literal below is split after \x9b because a hex escape takes in every hex digit that
// follows, and the 2 would otherwise become part of it.
TEST(QuestionServer, LogsBytesFromTheUpperHalfEscaped)
{
    ServerProcess server(kBankDir);
    // A C1 control in UTF-8, then Latin-1 and a stray continuation byte.
    rawExchange(server.port(), "GET " + kPath + "?grade=1\xc2\x9b" "2J\xe9\x80&subject=M HTTP/1.1\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    const std::string line = server.requestLines().front();
    // Holds whether char is signed or not: a byte from 0x80 up is either negative and fails the
    // first half, or too large and fails the second.
    for (const char c : line)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
    // Each byte is escaped on its own and the text around it stays, so the target can still be
    // read from the log.
    EXPECT_NE(line.find("grade=1\\xc2\\x9b2J\\xe9\\x80&subject=M"), std::string::npos) << line;
}

TEST(QuestionServer, LogsADashForWhatAnUnparseableRequestLeavesUnknown)
{
    // The method is all that is read of it; the address is only known for a request that parses.
    ServerProcess server(kBankDir);
    // There is no "Connection: close" here, so the answer only comes back because the server hangs
    // up after a request it cannot parse.
    const std::string answer = rawExchange(server.port(), "NONSENSE\r\n\r\n");
    EXPECT_EQ(answer.substr(0, 13), "HTTP/1.1 400 ") << answer;
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    const std::string line = server.requestLines().front();
    // The first dash is for the address, the one inside the quotes for the target.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(- "NONSENSE -" 400 [0-9]+)"))) << line;
}

// Holds 48 unfinished requests open and checks that an ordinary client is still answered.
TEST(QuestionServer, SlowClientsDoNotLockOutOthers)
{
    ServerProcess server(kBankDir);
    // More than a pool sized by the machine's cores would hold.
    Dribblers slow(server.port(), 48);
    ASSERT_EQ(slow.connected(), 48U);
    // Gives the server time to take up the slow connections, so that the client below really comes
    // after them.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    httplib::Client client("127.0.0.1", server.port());
    // With these limits a server that is locked up shows as a failed request instead of a hanging
    // test. Five seconds is also well short of the half minute the slow clients go on.
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(5));
    for (int i = 0; i < 3; ++i) {
        const auto res = client.Get(kPath + "?grade=1&subject=M");
        ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }
}

// Help is a success: it goes to standard output and the exit code is 0, unlike the 2 for unusable
// options.
TEST(QuestionServer, HelpSaysWhereItBelongs)
{
    const auto result = runProgram(NUMBROOK_SERVER_BINARY, { "--help" });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("reverse proxy"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--export"), std::string::npos) << result.out;
}

TEST(QuestionServer, AnswersManyClientsAtOnce)
{
    ServerProcess server(kBankDir);
    const std::string expected = bankText();
    constexpr int kClients = 24;
    constexpr int kRequestsEach = 5;
    // Counted by all the client threads at once. They only count, and the one comparison is made
    // after they have ended.
    std::atomic<int> good { 0 };
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            // One client for each thread, so there are up to 24 connections at the same time, each
            // used for its 5 requests.
            httplib::Client client("127.0.0.1", server.port());
            for (int r = 0; r < kRequestsEach; ++r) {
                const auto res = client.Get(kPath + "?grade=1&subject=M");
                if (res && res->status == 200 && res->body == expected)
                    ++good;
            }
        });
    }
    // The threads hold references to the locals of this test, so they must end before it does.
    for (auto& t : clients)
        t.join();
    // 24 clients with 5 requests each make 120. A single wrong, cut or missing answer leaves the
    // count short.
    EXPECT_EQ(good.load(), kClients * kRequestsEach);
    EXPECT_TRUE(server.waitForRequests(kClients * kRequestsEach, std::chrono::seconds(10)));
}

TEST(QuestionServer, StopsCleanlyOnSigintAndSigterm)
{
    for (const int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        // A new server for each signal, as the one before has ended by then.
        ServerProcess server(kBankDir);
        // A client that keeps its connection open must not keep the server from stopping.
        httplib::Client idle("127.0.0.1", server.port());
        idle.set_keep_alive(true);
        // One finished request makes sure the connection exists and is idle when the signal comes.
        ASSERT_TRUE(idle.Get(kPath + "?grade=1&subject=M"));
        server.process().signal(signal);
        // An exit code of 0 shows that the program handled the signal and ended by itself.
        EXPECT_EQ(server.process().wait(std::chrono::seconds(20)), 0);
        EXPECT_TRUE(server.process().waitForLine("numbrook-server: stopped", std::chrono::seconds(1)));
        // An idle connection is simply closed and must not be reported as dropped. The process has
        // ended, so there is nothing left to wait for.
        EXPECT_FALSE(server.process().waitForLine("dropping", std::chrono::milliseconds(0)));
    }
}

TEST(QuestionServer, StopsOnSigintAndSigtermWhileAClientDribblesAfterAGrace)
{
    for (const int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        ServerProcess server(kBankDir);
        httplib::Client idle("127.0.0.1", server.port());
        idle.set_keep_alive(true);
        ASSERT_TRUE(idle.Get(kPath + "?grade=1&subject=M"));
        // This one would keep its connection, and with it the server, for as long as it sends.
        Dribblers slow(server.port(), 1);
        ASSERT_EQ(slow.connected(), 1U);
        // Lets the unfinished request reach the server before the signal does.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server.process().signal(signal);
        // The limit of 10 seconds is far below the 30 for which the slow client would go on
        // sending, so the server cannot pass by waiting it out.
        EXPECT_EQ(server.process().wait(std::chrono::seconds(10)), 0);
        // Two connections are open, but only the one in the middle of a request counts as dropped,
        // hence 1.
        EXPECT_TRUE(server.process().waitForLine("numbrook-server: stopped, dropping 1 open connection after",
                                                 std::chrono::seconds(1)));
    }
}

TEST(QuestionServer, RefusesToStartOnABadBankNamingFileRecordAndField)
{
    struct Case {
        std::string fileName;
        std::string text;
        // Each of these must appear in the error output, directly after the path of the bank
        // folder.
        std::vector<std::string> named;
    };
    // A record without faults, so that in each case below only the intended fault is there to be
    // found.
    const std::string good = R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})";
    const std::vector<Case> cases = {
        { "1-M.json",
          "[" + good + R"(, {"question_en": "Q", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4},
                          {"question_en": "Q", "answer": "B", "choicea": 1, "choiceb": 2, "choicec": 3}])",
          { "1-M.json: record 2, field answer: \"a\" is not one of \"A\" to \"D\"", "1-M.json: record 3, field choiced: is missing" } },
        { "1-M.json", "[\n" + good + ",\n]", { "1-M.json: line 3, column 1: invalid JSON" } },
        { "1-M.json", "[]", { "1-M.json: the list is empty" } },
        { "grade1.json", "[" + good + "]", { "grade1.json: not named <grade>-<subject>.json" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName + " " + c.text);
        TempDir bank;
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the server starts.
        std::ofstream(bank.path() + "/" + c.fileName) << c.text;
        // A good file beside the bad one must not be enough for the server to start.
        std::ofstream(bank.path() + "/2-M.json") << "[" + good + "]";
        // Port 0 lets the system choose a free one, so a server that did start would not collide
        // with another.
        const auto result = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", bank.path(), "--listen", "127.0.0.1:0" });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out.find("listening"), std::string::npos);
        for (const auto& n : c.named)
            EXPECT_NE(result.err.find(bank.path() + "/" + n), std::string::npos) << result.err;
    }
    // Files the app could never take, each named with why, and none of them read for ever.
    struct Odd {
        const char* what;
        std::function<void(const std::string& file)> make;
        const char* named;
    };
    // Opening a FIFO to read normally blocks until there is a writer, and /dev/zero has no end, so
    // both must be turned away by their kind before any reading. The link shows that its target is
    // what counts. The third file is 9 MiB, one more than the limit.
    const Odd odd[] = {
        { "a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, "1-M.json: not a regular file" },
        { "a link to an endless device", [](const std::string& f) { ASSERT_EQ(symlink("/dev/zero", f.c_str()), 0); },
          "1-M.json: not a regular file" },
        { "a file larger than the download takes",
          [](const std::string& f) {
              // Closed at once, so the size set on the next line is final. The file is extended
              // with zeros and needs no 9 MiB of text.
              std::ofstream(f) << "[";
              std::filesystem::resize_file(f, 9 * 1024 * 1024);
          },
          "1-M.json: larger than the 8 MiB the app accepts" },
    };
    for (const Odd& o : odd) {
        SCOPED_TRACE(o.what);
        TempDir bank;
        o.make(bank.path() + "/1-M.json");
        const auto result = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", bank.path(), "--listen", "127.0.0.1:0" });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(bank.path() + "/" + o.named), std::string::npos) << result.err;
    }
    // A folder without any bank is an error as well, not a server with nothing to serve.
    TempDir empty;
    const auto none = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", empty.path(), "--listen", "127.0.0.1:0" });
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("holds no <grade>-<subject>.json file"), std::string::npos) << none.err;
}

TEST(QuestionServer, ExportsTheBankLaidOutAsTheRequest)
{
    TempDir out;
    const auto result = runProgram(NUMBROOK_SERVER_BINARY, { "--bank", kBankDir, "--export", out.path() });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The path of the request becomes folders, getcourses.php among them, and the query becomes
    // the file name with .json added.
    const std::string file = out.path() + "/quizdepot/php/getcourses.php/grade=1&subject=M.json";
    EXPECT_NE(result.out.find(file), std::string::npos) << result.out;
    EXPECT_EQ(readWhole(file), bankText());
    // Adds 1 for each regular file and 0 for a folder, so a total of 1 means that nothing else was
    // written.
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1U);
}

// An unusable option ends with 2, a bank or folder that cannot be used with 1. The cases are an
// address without a host, a port above 65535, a port that is no number, an option without its
// value and an unknown option.
TEST(QuestionServer, RefusesUnusableOptions)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> {
             { "--listen", "8080" }, { "--listen", "127.0.0.1:99999" }, { "--listen", "127.0.0.1:x" },
             { "--bank" }, { "--port", "1" } }) {
        const auto result = runProgram(NUMBROOK_SERVER_BINARY, args);
        EXPECT_EQ(result.exitCode, 2) << args.front();
    }
}

} // namespace
