// The libcurl client against the crude socket server: servers that never answer, drip, or drip just above
// the stall floor for ever give up within the time-outs, a slow but steady answer completes, and the worker thread is there only while a request is open.
#include "engine/core/event_loop.h"
#include "engine/net/curl_http_client.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <optional>

namespace {

using namespace std::chrono_literals;
using testing_support::httpReply;
using testing_support::RawHttpServer;
using testing_support::RawReply;
using testing_support::waitUntil;

// A loop on the real clock with one client; answers are taken by running the loop's passes.
struct Fixture {
    explicit Fixture(engine::HttpTimeouts timeouts = {}) : loop(clock), client(loop, timeouts) {}

    // Sends one GET and runs the loop until its answer has been handled, for at most `limit`.
    std::optional<engine::HttpResponse> get(const std::string& url, std::chrono::milliseconds limit)
    {
        std::optional<engine::HttpResponse> answer;
        client.get(url, [&](const engine::HttpResponse& r) { answer = r; });
        waitUntil([&] {
            loop.runOnce();
            return answer.has_value();
        }, limit);
        return answer;
    }

    engine::SystemClock clock;
    engine::EventLoop loop;
    engine::CurlHttpClient client;
};

std::string bodyOf(std::size_t bytes)
{
    std::string body = "[";
    while (body.size() + 2 < bytes)
        body += "0,";
    return body + "0]";
}

TEST(CurlHttpClient, StalledAndEndlessAnswersGiveUpAndSteadyOnesComplete)
{
    const std::string steadyBody = bodyOf(1500);
    struct Case {
        std::string name;
        RawReply reply;
        engine::HttpOutcome outcome;
        std::string body;
    };
    const std::vector<Case> cases = {
        { "accepts and never answers", { "", 0, RawReply::Ending::Hold }, engine::HttpOutcome::Failed, "" },
        { "drips a byte a second", { httpReply(200, bodyOf(200)), 0, RawReply::Ending::Close, 1, 1000ms },
          engine::HttpOutcome::Failed, "" },
        { "a head, then silence", { "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[1,", 0, RawReply::Ending::Hold },
          engine::HttpOutcome::Failed, "" },
        // 640 bytes a second, twenty times the stall floor, for a hundred seconds: only the deadline ends it.
        { "drips above the stall floor without end",
          { httpReply(200, bodyOf(64000)), 0, RawReply::Ending::Close, 64, 100ms }, engine::HttpOutcome::Failed, "" },
        // About 1,000 bytes a second for a second and a half, well above the stall limit.
        { "slow but steady", { httpReply(200, steadyBody), 0, RawReply::Ending::Close, 100, 100ms },
          engine::HttpOutcome::Answered, steadyBody },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server(c.reply);
        // Under a second of stalling and a few seconds in all are enough to tell; the defaults give a stalled
        // server ten seconds and any request 150.
        Fixture f({ 2000ms, 1s, 32, 3000ms });
        const auto answer = f.get(server.baseUrl() + "/q", 15s);
        ASSERT_TRUE(answer.has_value()) << "the request never ended";
        EXPECT_EQ(answer->outcome, c.outcome) << answer->error;
        EXPECT_EQ(answer->body, c.body);
        if (c.outcome == engine::HttpOutcome::Failed) {
            EXPECT_FALSE(answer->error.empty());
        }
    }
}

TEST(CurlHttpClient, TheDefaultTimeOutsEndEveryRequestYetLetAFullBankArriveSlowly)
{
    const engine::HttpTimeouts defaults;
    EXPECT_LE(defaults.connect + defaults.stallTime, 20s);
    // A byte a second counts as stalled.
    EXPECT_GT(defaults.stallBytesPerSecond, 1);
    // A body at the cap, at 64 KB a second after a connection that takes half the connect time, is in
    // before the deadline.
    const auto fullBank = std::chrono::duration<double>(engine::HttpClient::kMaxBodyBytes / 64000.0)
                          + defaults.connect / 2;
    EXPECT_LT(fullBank, defaults.whole);
    EXPECT_LE(defaults.whole, 150s);
}

TEST(CurlHttpClient, TheWorkerThreadIsThereOnlyWhileARequestIsOpen)
{
    Fixture f;
    EXPECT_FALSE(f.client.workerRunning());
    int answered = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RawHttpServer held({ "", 0, RawReply::Ending::Hold });
        f.client.get(held.baseUrl() + "/q", [&](const engine::HttpResponse&) { ++answered; });
        ASSERT_TRUE(held.waitForRequests(1, 10s));
        EXPECT_TRUE(f.client.workerRunning());
        // The server goes without answering: the request fails, and with it the last open request.
    }
    EXPECT_TRUE(waitUntil([&] {
        f.loop.runOnce();
        return !f.client.workerRunning() && f.loop.backgroundWork() == 0;
    }, 10s));
    EXPECT_EQ(answered, 2);

    RawHttpServer server({ httpReply(200, "[1]") });
    const auto answer = f.get(server.baseUrl() + "/q", 10s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "[1]");
    EXPECT_TRUE(waitUntil([&] { return !f.client.workerRunning(); }, 10s));
}

TEST(CurlHttpClient, RedirectsAreNotFollowed)
{
    RawHttpServer server({ "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" });
    Fixture f;
    const auto answer = f.get(server.baseUrl() + "/q", 10s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome, engine::HttpOutcome::Answered);
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(server.requestLines(), std::vector<std::string> { "GET /q HTTP/1.1" });
}

bool libcurlLoaded()
{
    void* handle = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(CurlHttpClient, LibcurlIsLoadedWhenTheFirstRequestLeavesAndNotBefore)
{
    // The program itself does not link it: nothing of the network stack is loaded at start-up.
    const auto linked = testing_support::runProgram("/usr/bin/ldd", { NUMBROOK_BINARY });
    ASSERT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_EQ(linked.out.find("libcurl"), std::string::npos) << linked.out;

    if (libcurlLoaded())
        GTEST_SKIP() << "an earlier test in this process has loaded libcurl";
    RawHttpServer server({ httpReply(200, "[2]") });
    Fixture f;
    f.client.hold();
    std::optional<engine::HttpResponse> answer;
    f.client.get(server.baseUrl() + "/q", [&](const engine::HttpResponse& r) { answer = r; });
    EXPECT_FALSE(libcurlLoaded());
    EXPECT_FALSE(f.client.workerRunning());
    f.client.release();
    ASSERT_TRUE(waitUntil([&] {
        f.loop.runOnce();
        return answer.has_value();
    }, 10s));
    EXPECT_EQ(answer->body, "[2]");
    EXPECT_TRUE(libcurlLoaded());
}

TEST(HttpClient, HeldRequestsLeaveOnReleaseInOrder)
{
    engine::ManualClock clock;
    engine::EventLoop loop(clock);
    // Records the addresses as they leave.
    class Recording final : public engine::HttpClient {
    public:
        using HttpClient::HttpClient;
        std::vector<std::string> sent;

    protected:
        void start(const std::string& url, std::function<void(engine::HttpResponse)>) override { sent.push_back(url); }
    } client(loop);
    client.hold();
    client.get("http://a/", {});
    client.get("http://b/", {});
    EXPECT_TRUE(client.sent.empty());
    EXPECT_EQ(loop.backgroundWork(), 2);
    client.release();
    EXPECT_EQ(client.sent, (std::vector<std::string> { "http://a/", "http://b/" }));
    client.get("http://c/", {});
    EXPECT_EQ(client.sent.back(), "http://c/");
}

} // namespace
