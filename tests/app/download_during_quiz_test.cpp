// A list that a real question server sends while an exercise is running: the running quiz keeps its own
// list and the next quiz draws on the new one.
#include "app/screens/quiz_screen.h"
#include "app/screens/scr_exer.h"
#include "engine/ads/house_ads.h"
#include "engine/host/runtime.h"
#include "engine/net/curl_http_client.h"
#include "engine/screens/screen_manager.h"
#include "tests/support/child_process.h"
#include "tests/support/test_app.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The real client, with a gate: the server's answer is kept back until the test opens the gate, so that it
// reaches the app at the moment the test chooses.
class GatedHttpClient final : public engine::HttpClient {
public:
    explicit GatedHttpClient(engine::EventLoop& loop) : HttpClient(loop), m_inner(loop) {}
    bool arrived() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.has_value();
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held && m_onFinish)
            m_onFinish(*m_held);
    }

protected:
    void start(const std::string& url, std::function<void(engine::HttpResponse)> onFinish) override
    {
        m_onFinish = std::move(onFinish);
        m_inner.get(url, [this](const engine::HttpResponse& response) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = response;
        });
    }

private:
    engine::CurlHttpClient m_inner;
    mutable std::mutex m_mutex;
    std::optional<engine::HttpResponse> m_held;
    std::function<void(engine::HttpResponse)> m_onFinish;
};

// The quiz's question texts in its order.
std::vector<std::string> questionTexts(const Quiz& quiz)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < quiz.questionCount(); ++i)
        texts.emplace_back(quiz.question(i).question());
    return texts;
}

json bankRecords(std::size_t count)
{
    const json bank = json::parse(testing_support::readWhole(std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank/1-M.json"));
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        json record = bank.at(i);
        record["level"] = 1;
        list.push_back(record);
    }
    return list;
}

TEST(DownloadDuringQuiz, TheRunningQuizKeepsItsListAndTheNextOneDrawsOnTheNewList)
{
    testing_support::TempDir bank;
    const json list = bankRecords(120);
    std::ofstream(bank.path() + "/1-M.json") << list.dump();
    testing_support::ServerProcess server(bank.path());

    GatedHttpClient* gate = nullptr;
    testing_support::TestAppOptions options;
    options.surface = engine::Surface::Null;
    options.settings.serverUrl = server.baseUrl();
    options.ads = engine::houseAds(engine::HouseAdsMode::Fail);
    options.makeHttp = [&](engine::EventLoop& loop) {
        auto client = std::make_unique<GatedHttpClient>(loop);
        gate = client.get();
        return client;
    };
    testing_support::TestApp t(options);
    t.advance(500ms);
    ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
    t.advance(500ms);
    auto* screen = dynamic_cast<QuizScreen*>(t.runtime().screens().find(ScrExer::kName));
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> running = questionTexts(screen->quiz());
    ASSERT_EQ(running.size(), 70u) << "the first exercise runs on the shipped questions";
    t.tapImage("images/box_a.png");
    t.tapText("Next");

    // The answer is in; let it reach the app in the middle of the exercise.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            t.runtime().loop().runOnce();
            return gate->arrived();
        },
        10s));
    gate->open();
    ASSERT_TRUE(t.harness().settle(10s));
    EXPECT_EQ(t.harness().console().count("Total Question:\t120"), 1);
    EXPECT_EQ(*t.main().myApp().math_query_list, testing_support::compact(list));

    // The running exercise goes on with its own questions, order and marks.
    const std::vector<std::string> now = questionTexts(screen->quiz());
    ASSERT_EQ(now.size(), running.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], running[i]) << "record " << i + 1;
    EXPECT_TRUE(screen->quiz().isAnswered(0)) << "the answered mark stays";
    t.tapText("Next");
    EXPECT_EQ(screen->quiz().ttlCount(), 3);

    // The next exercise loads the rewritten working copy.
    t.tapText("Exit");
    t.advance(500ms);
    t.tapImage("button/btn_exec.png");
    t.advance(500ms);
    EXPECT_EQ(screen->quiz().questionCount(), 120u);
    EXPECT_EQ(screen->quiz().list(), t.main().myApp().math_query_list);
    const app::QuestionList downloaded = testing_support::compact(list);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < downloaded.size(); ++i)
        expected.emplace_back(downloaded[i].question());
    const std::vector<std::string> next = questionTexts(screen->quiz());
    EXPECT_TRUE(std::is_permutation(next.begin(), next.end(), expected.begin()))
        << "every record comes from the downloaded list";
}

} // namespace
} // namespace app
