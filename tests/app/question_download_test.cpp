// The launch's question download against a real numbrook-server and against a crude socket server
// that gives the answers a real server would not: what is accepted, and that nothing else changes anything.
#include "app/bank/question_download.h"
#include "engine/core/event_loop.h"
#include "engine/host/runtime.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace testing_support;
using nlohmann::json;
namespace fs = std::filesystem;

// The exact request line the raw server must receive. Tests compare it as a whole, so an added
// parameter, a changed order or another HTTP version fails them.
const std::string kRequestLine = "GET /quizdepot/php/getcourses.php?grade=1&subject=M HTTP/1.1";
// The target alone, looked up inside a log line of the real server, where the status comes
// straight after the closing quote.
const std::string kRequestTarget = "/quizdepot/php/getcourses.php?grade=1&subject=M";
// The longest a wait may take before its test fails. It is a limit and not a delay, so a generous
// value costs nothing while the tests pass.
constexpr auto kSettle = std::chrono::seconds(10);

// Parsed afresh from the source tree on each call. Malformed text makes json::parse throw, which
// fails the calling test.
json serverBank()
{
    return json::parse(readWhole(std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank/1-M.json"));
}

// Returned as raw text, unparsed, because the tests compare it byte for byte with the working copy
// that start-up seeds.
std::string shippedText()
{
    return readWhole(std::string(NUMBROOK_RESOURCE_DIR) + "/p1maths.json");
}

// The first `count` records of the server's bank; every third one carries fields beyond the six.
json listOf(std::size_t count)
{
    const json bank = serverBank();
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        // The index wraps, so a count above the bank's size starts again at the first record. The
        // bank must hold at least one record, as the remainder by zero is undefined.
        json record = bank.at(i % bank.size());
        // Indexes 0, 3, 6 and so on get the extras, so listOf(4) puts them on its first and last
        // records. One extra is a number and the other is nested, so keeping them intact takes
        // more than copying flat strings.
        if (i % 3 == 0) {
            record["level"] = i;
            record["tags"] = json::array({ "sum", json::object({ { "unit", 2.5 } }) });
        }
        list.push_back(record);
    }
    return list;
}

void writeFile(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on. Binary mode keeps line ends as given, which the later byte
    // comparisons rely on.
    std::ofstream(path, std::ios::binary) << text;
}

// The app comes back in a unique_ptr so that a test can end it at a chosen moment. Passing the
// same documentsDir to two launches lets the second find the working copy the first one left.
std::unique_ptr<TestApp> launch(const std::string& serverUrl, const std::string& documentsDir = "")
{
    TestAppOptions options;
    options.surface = engine::Surface::Null;
    options.settings.serverUrl = serverUrl;
    options.documentsDir = documentsDir;
    return std::make_unique<TestApp>(options);
}

int countStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    // rfind with start position 0 can match only at the very beginning, so a line that merely
    // contains the prefix further on is not counted.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(QuestionDownload, AValidListFromTheServerBecomesTheListAndTheWorkingCopy)
{
    TempDir bankDir;
    const json list = listOf(120);
    // The server's file is indented, so the checks below compare parsed or compacted records and
    // not the text of the file.
    writeFile(bankDir.path() + "/1-M.json", list.dump(2));
    ServerProcess server(bankDir.path());
    // Declared outside the inner block, so the folder and the downloaded copy outlive the first
    // app and are there for the offline launch.
    TempDir documents;
    {
        // The inner block ends this app before the second launch opens the same folder.
        auto app = launch(server.baseUrl(), documents.path());
        // Start-up never waits: it ends with its own line and an empty list, whatever the server does.
        EXPECT_EQ(app->harness().console().count("myApp.math_query_list:\t0"), 1);
        ASSERT_TRUE(app->harness().settle(kSettle));
        EXPECT_EQ(app->harness().console().count("Total Question:\t120"), 1);
        EXPECT_EQ(*app->main().myApp().math_query_list, compact(list));
        // What the next quiz loads: the same records with the same values, extra fields kept.
        EXPECT_EQ(listOrEmpty(app->main().store().load()), compact(list));
        // Reads the file itself, so the check does not depend on the store's own way of loading
        // it. Comparing parsed values ignores how the file is laid out.
        EXPECT_EQ(json::parse(readWhole(documents.path() + "/p1maths.json")), list);
    }
    // The server runs on its own, so its log line may appear after the app already has the answer.
    // Wait for the line before counting.
    ASSERT_TRUE(server.waitForRequests(1, kSettle));
    const auto requests = server.requestLines();
    ASSERT_EQ(requests.size(), 1U);
    // The quote right after the target shows that nothing follows the query, and the 200 that the
    // server found the bank.
    EXPECT_NE(requests[0].find("\"GET " + kRequestTarget + "\" 200 "), std::string::npos) << requests[0];

    // The next launch keeps the downloaded copy even when the server has gone.
    auto offline = launch("http://127.0.0.1:" + std::to_string(RawHttpServer::unusedPort()), documents.path());
    ASSERT_TRUE(offline->harness().settle(kSettle));
    EXPECT_EQ(offline->harness().console().count("Network error!"), 1);
    EXPECT_EQ(listOrEmpty(offline->main().store().load()), compact(list));
}

TEST(QuestionDownload, TheShippedBankArrivesWithEveryShippedQuestion)
{
    ServerProcess server(std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank");
    auto app = launch(server.baseUrl());
    ASSERT_TRUE(app->harness().settle(kSettle));
    const json bank = serverBank();
    EXPECT_EQ(app->harness().console().count("Total Question:\t" + std::to_string(bank.size())), 1);
    EXPECT_EQ(listOrEmpty(app->main().store().load()), compact(bank));
    const json shipped = json::parse(shippedText());
    // std::find compares whole records, so a shipped question with a single altered choice counts
    // as absent. The order of the keys plays no part.
    for (const auto& record : shipped)
        EXPECT_NE(std::find(bank.begin(), bank.end(), record), bank.end()) << record.dump();
}

TEST(QuestionDownload, TwoLaunchesSendTwoRequestsOneEach)
{
    // One server outlives both launches, so its log adds up: one line after the first launch, two
    // after the second.
    ServerProcess server(std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank");
    TempDir documents;
    for (std::size_t launchNumber = 1; launchNumber <= 2; ++launchNumber) {
        auto app = launch(server.baseUrl(), documents.path());
        ASSERT_TRUE(app->harness().settle(kSettle));
        EXPECT_EQ(countStartingWith(app->console(), "Total Question:\t"), 1);
        // Time passing brings no retry and no refresh.
        app->advance(std::chrono::minutes(30));
        // Settling again gives a request that the passing time might have started the chance to
        // finish and show up in the counts below.
        ASSERT_TRUE(app->harness().settle(kSettle));
        ASSERT_TRUE(server.waitForRequests(launchNumber, kSettle));
        // The wait above ends once the expected requests are in. Only the exact size shows that no
        // further one was sent.
        EXPECT_EQ(server.requestLines().size(), launchNumber);
    }
}

// One refused answer: the bytes to send and the line they must cause. The checks are the same for
// each case, and the name tells which case a failure belongs to.
struct RefusedCase {
    std::string name;
    RawReply reply;
    std::string consoleLine;  // The one line the answer writes.
};

// Takes a whole header line, because one oversized case announces a length and the other ends by
// closing. The text returned already holds the first body byte, the opening bracket, so the fill
// that follows is one byte short of the full size.
std::string bigHead(const std::string& length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + length + "\r\n\r\n[";
}

std::vector<RefusedCase> refusedCases()
{
    // Only the cut-off case uses this list: it announces the full length and sends half of the
    // text.
    const std::string valid = listOf(30).dump();
    const std::size_t twentyMiB = 20 * 1024 * 1024;
    // One line without a break, so the column of whatever follows is counted from its length: a
    // NUL right after it stands at size + 1, and a bracket after one space at size + 2.
    const std::string small = R"([{"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4}])";
    // Pastes both texts into the JSON unescaped, so they must not hold quotes, backslashes or
    // control characters.
    const auto recordWith = [](const std::string& question, const std::string& choice) {
        return R"({"question_en": ")" + question + R"(", "answer": "A", "choicea": 1, "choiceb": ")" + choice
               + R"(", "choicec": 3, "choiced": 4})";
    };
    // Three such questions make a body of about 3 million bytes, well under the 8 MiB limit
    // (8388608), so the length of the question refuses it and not the size of the answer.
    const std::string megabyte(1000000, 'x');
    // The positions in the expected lines count from 1. In the truncated case the second line has
    // 54 characters, so the missing quote is reported at column 55. In the nested case the 65
    // brackets alone exceed 64 levels, before the array and the object around them are counted.
    // The oversized cases send one bracket and 20971519 fill bytes, 20971520 in all.
    return {
        { "empty body", { httpReply(200, "") }, "Question list refused: the answer has no body" },
        // Followed, either would come back here for a second request.
        { "redirect without a body",
          { "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" },
          "Question list refused: the answer is a redirect (302) that is not followed" },
        { "redirect with a page",
          { "HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\nContent-Type: text/html\r\nContent-Length: 27\r\n"
            "Connection: close\r\n\r\n<a href=/elsewhere>here</a>" },
          "Question list refused: the answer is a redirect (301) that is not followed" },
        { "empty array", { httpReply(200, "[]") }, "Question list refused: the list is empty" },
        { "not an array", { httpReply(200, R"({"questions": [1]})") },
          "Question list refused: the list is an object, not a JSON array" },
        { "HTML error page", { httpReply(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html") },
          "Question list refused: line 1, column 1: invalid JSON: syntax error while parsing value - invalid literal" },
        { "truncated JSON", { httpReply(200, "[\n{\"question_en\": \"What is 1 + 1?\", \"answer\": \"B\", \"choi") },
          "Question list refused: line 2, column 55: invalid JSON: syntax error while parsing object key - invalid "
          "string: missing closing quote; expected string literal" },
        { "record missing a field",
          { httpReply(200, R"([{"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4},
                              {"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3}])") },
          "Question list refused: record 2, field choiced: is missing" },
        { "answer a",
          { httpReply(200, R"([{"question_en": "Q", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4}])") },
          "Question list refused: record 1, field answer: \"a\" is not one of \"A\" to \"D\"" },
        { "a valid list, a NUL byte and garbage", { httpReply(200, small + std::string("\0garbage", 8)) },
          "Question list refused: line 1, column " + std::to_string(small.size() + 1)
              + ": invalid JSON: a NUL byte after the value; expected end of input" },
        { "a valid list and more JSON", { httpReply(200, small + " []") },
          "Question list refused: line 1, column " + std::to_string(small.size() + 2)
              + ": invalid JSON: syntax error while parsing value - unexpected '['; expected end of input" },
        { "three questions of a million characters",
          { httpReply(200, "[" + recordWith(megabyte, "b") + "," + recordWith(megabyte, "b") + ","
                               + recordWith(megabyte, "b") + "]") },
          "Question list refused: record 1, field question_en: is 1000000 characters long, more than 1000" },
        { "a choice of 101 characters",
          { httpReply(200, "[" + recordWith("Q", "b") + "," + recordWith("Q", std::string(101, 'b')) + "]") },
          "Question list refused: record 2, field choiceb: is 101 characters long, more than 100" },
        { "a question nested 65 levels deep",
          { httpReply(200, "[{\"question_en\": " + std::string(65, '[') + std::string(65, ']') + "}]") },
          "Question list refused: values are nested more than 64 levels deep" },
        { "20 MiB body", { bigHead("Content-Length: " + std::to_string(twentyMiB)), twentyMiB - 1 },
          "Question list refused: the answer is larger than 8 MiB" },
        { "20 MiB body without a length", { bigHead("Connection: close"), twentyMiB - 1 },
          "Question list refused: the answer is larger than 8 MiB" },
        // An answer cut short is no answer: its first part might even read as a list of its own.
        { "connection closed halfway through the body",
          { "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(valid.size()) + "\r\n\r\n" + valid.substr(0, valid.size() / 2) },
          "Network error!" },
    };
}

TEST(QuestionDownload, EveryOtherAnswerLeavesTheListAndTheWorkingCopyAsTheyWere)
{
    // A working copy from an earlier download, unlike the shipped copy, so that a reseed would show.
    const std::string earlier = listOf(20).dump(1);
    // Each case gets its own folder, server and app, so nothing that one answer leaves behind can
    // reach the next.
    for (auto& c : refusedCases()) {
        SCOPED_TRACE(c.name);
        TempDir documents;
        // Must be in place before the launch, otherwise start-up would seed the shipped copy
        // instead.
        writeFile(documents.path() + "/p1maths.json", earlier);
        RawHttpServer server(c.reply);
        auto app = launch(server.baseUrl(), documents.path());
        ASSERT_TRUE(app->harness().settle(kSettle));
        const auto& lines = app->console();
        EXPECT_EQ(app->harness().console().count(c.consoleLine), 1);
        // Together with the check above this allows one outcome line in total: the expected one,
        // with no second refusal and no network error beside it.
        EXPECT_EQ(countStartingWith(lines, "Question list refused:") + countStartingWith(lines, "Network error!"), 1);
        EXPECT_EQ(countStartingWith(lines, "Total Question:"), 0);
        // The list is empty and not the 20 earlier records: start-up does not fill it from the
        // working copy, and a refusal leaves it as start-up made it.
        EXPECT_TRUE(app->main().myApp().math_query_list->empty());
        // Compared as text, so even rewriting the same records in another layout would fail.
        EXPECT_EQ(readWhole(documents.path() + "/p1maths.json"), earlier);
        // Equality with a single line rules out a retry after a refusal as well as a followed
        // redirect.
        EXPECT_EQ(server.requestLines(), std::vector<std::string> { kRequestLine });
        // Only the two 20 MiB cases have fill bytes. Fewer bytes sent than the fill means that the
        // client hung up on passing the limit and did not read to the end first.
        if (c.reply.fillBytes > 0) {
            EXPECT_LT(server.bytesSent(), c.reply.fillBytes) << "the client read the whole oversized body";
        }
    }
}

TEST(QuestionDownload, NoServerAtAllWritesNetworkErrorOnceAndChangesNothing)
{
    TempDir documents;
    // Nothing listens on the port, so the connection itself fails and there is no answer to judge.
    auto app = launch("http://127.0.0.1:" + std::to_string(RawHttpServer::unusedPort()), documents.path());
    ASSERT_TRUE(app->harness().settle(kSettle));
    // A retry within these five minutes would fail as well and write a second error line, which
    // the count of 1 below would catch.
    app->advance(std::chrono::minutes(5));
    EXPECT_EQ(app->harness().console().count("Network error!"), 1);
    EXPECT_EQ(countStartingWith(app->console(), "Total Question:"), 0);
    EXPECT_TRUE(app->main().myApp().math_query_list->empty());
    // The folder started out empty, so the file present is the one seeded at start-up, byte for
    // byte the shipped one.
    EXPECT_EQ(readWhole(documents.path() + "/p1maths.json"), shippedText());
}

TEST(QuestionDownload, TheStatusIsNotExamined)
{
    const json list = listOf(3);
    // A valid list under status 500 is accepted. The HTML error page in refusedCases has the same
    // status, so it is its body that gets it refused.
    RawHttpServer server({ httpReply(500, list.dump()) });
    auto app = launch(server.baseUrl());
    ASSERT_TRUE(app->harness().settle(kSettle));
    EXPECT_EQ(app->harness().console().count("Total Question:\t3"), 1);
    EXPECT_EQ(*app->main().myApp().math_query_list, compact(list));
    EXPECT_EQ(listOrEmpty(app->main().store().load()), compact(list));
}

TEST(QuestionDownload, AWorkingCopyThatCannotBeWrittenKeepsItsContentWhileTheListIsNew)
{
    const json list = listOf(4);
    RawHttpServer server({ httpReply(200, list.dump()) });
    TempDir documents;
    // A folder in the file's place: neither seeding nor the rewrite can rename a file over it.
    fs::create_directory(documents.path() + "/p1maths.json");
    auto app = launch(server.baseUrl(), documents.path());
    ASSERT_TRUE(app->harness().settle(kSettle));
    // The working copy cannot hold these records here, so the list in memory must come from the
    // answer itself and not from reading the file back.
    EXPECT_EQ(*app->main().myApp().math_query_list, compact(list));
    EXPECT_EQ(app->harness().console().count("Total Question:\t4"), 1);
    EXPECT_TRUE(fs::is_directory(documents.path() + "/p1maths.json"));
}

TEST(QuestionDownload, QuittingDoesNotWaitForAnUnansweredRequest)
{
    // An empty reply with the Hold ending: the server takes the request and then keeps the
    // connection open without sending anything.
    RawHttpServer server({ "", 0, RawReply::Ending::Hold });
    auto app = launch(server.baseUrl());
    // Quitting before the request has arrived would test nothing, so wait until the server has it.
    ASSERT_TRUE(server.waitForRequests(1, kSettle));
    // The unanswered request keeps the app from settling. The short limit suffices because the
    // expected result is a timeout.
    EXPECT_FALSE(app->harness().settle(std::chrono::milliseconds(200)));
    // Destroying the app is the quit. If it waited for the answer, the test would hang here, since
    // none ever comes.
    app.reset();
    // The request was abandoned, not waited for: the connection is gone while the server still holds it.
    EXPECT_TRUE(server.waitForClientClose(kSettle));
}

TEST(QuestionDownload, AServerWhoseCertificateCannotBeVerifiedIsNotTrusted)
{
    TempDir keys;
    const std::string cert = keys.path() + "/cert.pem";
    const std::string key = keys.path() + "/key.pem";
    // Makes a throwaway key and certificate in the temporary folder, so the test needs openssl at
    // this path. The alternative name covers the IP address, which keeps a name mismatch from
    // being the cause of the refusal, and -nodes leaves the key unencrypted so that the server can
    // load it without a passphrase.
    const auto made = runProgram("/usr/bin/openssl", { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                                       "-keyout", key, "-out", cert });
    ASSERT_EQ(made.exitCode, 0) << made.err;
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    const std::string body = listOf(3).dump();
    // Any path gets a valid list, so a client that accepted the certificate would fill the list
    // and fail the checks below.
    tls.Get(".*", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
    // Bound before the thread starts, because the address given to the app needs the port number.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });

    TempDir documents;
    auto app = launch("https://127.0.0.1:" + std::to_string(port), documents.path());
    // Kept in a variable and asserted after the join. A failing ASSERT returns from the test at
    // once, and destroying a thread that is still joinable ends the whole program.
    const bool settled = app->harness().settle(kSettle);
    // Makes listen_after_bind return; without it the join below would wait forever.
    tls.stop();
    serving.join();
    ASSERT_TRUE(settled);
    // A self-signed certificate for the right address: only the missing trust refuses it.
    EXPECT_EQ(app->harness().console().count("Network error!"), 1);
    const auto& diagnostics = app->harness().console().diagnostics();
    // A refused connection also writes "Network error!". The word in the diagnostics shows that it
    // was the certificate that failed.
    EXPECT_TRUE(std::any_of(diagnostics.begin(), diagnostics.end(),
                            [](const std::string& d) { return d.find("certificate") != std::string::npos; }));
    EXPECT_TRUE(app->main().myApp().math_query_list->empty());
    EXPECT_EQ(readWhole(documents.path() + "/p1maths.json"), shippedText());
}

// Answers the moment a request is made, from the calling thread, and keeps every address asked for.
class InstantHttpClient : public engine::HttpClient {
public:
    // The vector is kept by reference so that the test can read the addresses while the app owns
    // the client. It must be declared before the app, so that it outlives it.
    InstantHttpClient(engine::EventLoop& loop, std::vector<std::string>& urls, engine::HttpResponse answer)
        : HttpClient(loop), m_urls(urls), m_answer(std::move(answer))
    {
    }

protected:
    // Calls onFinish before returning, so the caller is still in the middle of making its request
    // when the answer arrives. Each request gets the same answer.
    void start(const std::string& url, std::function<void(engine::HttpResponse)> onFinish) override
    {
        m_urls.push_back(url);
        onFinish(m_answer);
    }

private:
    std::vector<std::string>& m_urls;
    engine::HttpResponse m_answer;
};

TEST(QuestionDownload, TheAnswerIsHandledAfterStartUpEvenWhenItIsThereAtOnce)
{
    std::vector<std::string> urls;
    engine::HttpResponse answer;
    answer.outcome = engine::HttpOutcome::Answered;
    answer.status = 200;
    answer.body = listOf(2).dump();
    TestAppOptions options;
    options.surface = engine::Surface::Null;
    options.makeHttp = [&](engine::EventLoop& loop) { return std::make_unique<InstantHttpClient>(loop, urls, answer); };
    // Nothing is settled in this test: both lines must be on the console by the time the
    // constructor returns.
    TestApp app(options);
    const auto& lines = app.console();
    const auto startUpEnd = std::find(lines.begin(), lines.end(), "myApp.math_query_list:\t0");
    const auto handled = std::find(lines.begin(), lines.end(), "Total Question:\t2");
    // Both lines must be found before their positions are compared. A missing second line would
    // give the end position and pass the order check by mistake.
    ASSERT_NE(startUpEnd, lines.end());
    ASSERT_NE(handled, lines.end());
    EXPECT_LT(startUpEnd, handled);
    // No server address is set in the options, so the single request must go to the default one.
    EXPECT_EQ(urls, std::vector<std::string> { app::QuestionDownload::requestUrl(app::defaultServerUrl()) });
    EXPECT_EQ(app.runtime().loop().backgroundWork(), 0);
}

// Where storing a written file takes a while (a browser's storage), the count is reported only once the
// new working copy is stored, and a copy that could not be stored is still reported, as a failed write is.
TEST(QuestionDownload, TheCountIsWrittenOnceTheWorkingCopyIsStored)
{
    for (const bool stored : { true, false }) {
        SCOPED_TRACE(stored ? "stored" : "not stored");
        std::vector<std::string> urls;
        engine::HttpResponse answer;
        answer.outcome = engine::HttpOutcome::Answered;
        answer.body = listOf(20).dump();
        // Keeps the callbacks of the storage step, so that nothing reports success or failure
        // until the test does.
        std::vector<std::function<void(bool)>> held;
        TestAppOptions options;
        options.makeHttp = [&](engine::EventLoop& loop) { return std::make_unique<InstantHttpClient>(loop, urls, answer); };
        options.persistDocuments = [&](std::function<void(bool)> onDone) { held.push_back(std::move(onDone)); };
        TestApp app(options);
        // The file is written; the store has not said it keeps it.
        EXPECT_EQ(json::parse(readWhole(app.documentsDir() + "/p1maths.json")).size(), 20u);
        EXPECT_EQ(app.harness().console().count("Total Question:\t20"), 0);
        // One download asks for one store. The assertion also guards front(), which must not be
        // called on an empty vector.
        ASSERT_EQ(held.size(), 1u);
        // Plays the storage's reply. The count must be on the console as soon as this call
        // returns, as nothing is settled in between.
        held.front()(stored);
        EXPECT_EQ(app.harness().console().count("Total Question:\t20"), 1);
        ASSERT_TRUE(app.main().myApp().math_query_list);
        EXPECT_EQ(app.main().myApp().math_query_list->size(), 20u);
        const auto& diagnostics = app.harness().console().diagnostics();
        const bool reported = std::any_of(diagnostics.begin(), diagnostics.end(), [](const std::string& d) {
            return d.find("could not be rewritten") != std::string::npos;
        });
        // Checks both directions: a failed store is reported, and a successful one must not be.
        EXPECT_EQ(reported, !stored);
    }
}

// Holds each request until the test answers it, from a thread of its own.
class HeldHttpClient : public engine::HttpClient {
public:
    using HttpClient::HttpClient;
    // A request must have been made first, as calling an empty function throws and would end the
    // program from this thread. The join means that onFinish has returned when this does, but not
    // that the answer has been handled.
    void answerFromAnotherThread(engine::HttpResponse response)
    {
        std::thread([onFinish = m_onFinish, response] { onFinish(response); }).join();
    }

protected:
    // Keeps just the latest callback, so a second request would replace the first, which could
    // then no longer be answered.
    void start(const std::string&, std::function<void(engine::HttpResponse)> onFinish) override { m_onFinish = onFinish; }

private:
    std::function<void(engine::HttpResponse)> m_onFinish;
};

TEST(QuestionDownload, SettleWaitsUntilTheAnswerHasBeenHandled)
{
    HeldHttpClient* client = nullptr;
    TestAppOptions options;
    options.surface = engine::Surface::Null;
    options.makeHttp = [&](engine::EventLoop& loop) {
        auto c = std::make_unique<HeldHttpClient>(loop);
        // The plain pointer is taken before ownership passes to the app, and is valid for as long
        // as the app lives.
        client = c.get();
        return c;
    };
    TestApp app(options);
    engine::EventLoop& loop = app.runtime().loop();
    EXPECT_EQ(loop.backgroundWork(), 1);
    EXPECT_FALSE(app.harness().settle(std::chrono::milliseconds(50)));
    ASSERT_NE(client, nullptr);
    // A default response counts as no answer, which is why "Network error!" is the line expected
    // further down.
    client->answerFromAnotherThread({});
    // Posted, not yet run: still counted until its handler has run on the event thread.
    EXPECT_EQ(loop.backgroundWork(), 1);
    EXPECT_EQ(app.harness().console().count("Network error!"), 0);
    // Settling runs the posted handler, and so must not return true before the error line is
    // written and the work count is back to 0.
    EXPECT_TRUE(app.harness().settle(std::chrono::seconds(1)));
    EXPECT_EQ(loop.backgroundWork(), 0);
    EXPECT_EQ(app.harness().console().count("Network error!"), 1);
}

TEST(QuestionDownload, AHostThatAsksForItSendsTheRequestInThePassAfterTheFirstFrame)
{
    RawHttpServer server({ httpReply(200, listOf(5).dump()) });
    TestAppOptions options;
    options.settings.serverUrl = server.baseUrl();
    options.network = engine::NetworkStart::AfterFirstFrame;
    TestApp app(options);
    engine::Runtime& rt = app.runtime();
    // Made at start-up and counted, but held: time passing alone does not send it.
    app.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(rt.http().held());
    EXPECT_EQ(rt.loop().backgroundWork(), 1);
    // Drawing the frame does not send the request by itself. The release comes in the next pass of
    // the loop, so the client is still held right after this call.
    rt.drawFrame();
    EXPECT_TRUE(rt.http().held());
    rt.loop().runOnce();
    EXPECT_FALSE(rt.http().held());
    ASSERT_TRUE(app.harness().settle(kSettle));
    EXPECT_EQ(app.harness().console().count("Total Question:\t5"), 1);
    EXPECT_EQ(server.requestLines(), std::vector<std::string> { kRequestLine });
}

TEST(QuestionDownload, SettlingSendsARequestHeldForTheFirstFrame)
{
    RawHttpServer server({ httpReply(200, listOf(2).dump()) });
    TestAppOptions options;
    options.settings.serverUrl = server.baseUrl();
    options.network = engine::NetworkStart::AfterFirstFrame;
    TestApp app(options);
    // No frame is drawn here, so settling has to release the held request itself. Otherwise it
    // would run into its limit and return false.
    ASSERT_TRUE(app.harness().settle(kSettle));
    EXPECT_EQ(app.harness().console().count("Total Question:\t2"), 1);
}

TEST(QuestionDownload, TheRequestAddressIsTheBaseWithTheFixedPathAndQuery)
{
    struct Case {
        std::string base;
        std::string url;
    };
    // One base without and one with a trailing slash: both must give a single slash before the
    // fixed path.
    const std::vector<Case> cases = {
        { "https://questions.example", "https://questions.example/quizdepot/php/getcourses.php?grade=1&subject=M" },
        { "http://127.0.0.1:8080/", "http://127.0.0.1:8080/quizdepot/php/getcourses.php?grade=1&subject=M" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::QuestionDownload::requestUrl(c.base), c.url);
    EXPECT_EQ(app::defaultServerUrl().rfind("https://", 0), 0U) << app::defaultServerUrl();
    EXPECT_EQ(app::Settings().serverUrl, app::defaultServerUrl());
}

} // namespace
