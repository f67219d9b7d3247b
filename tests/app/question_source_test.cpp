// The question file as the quiz's source, met through the exercise screen: the working copy when it is a list
// of records, else the shipped copy.
#include "app/bank/question_store.h"
#include "app/screens/scr_exer.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace app {
namespace {

using namespace std::chrono_literals;

TEST(QuestionSource, AWorkingCopyThatIsNoListOfRecordsGivesWayToTheShippedQuestions)
{
    struct Case {
        const char* name;
        std::optional<std::string> text;  // Nothing: no working copy at all.
    };
    const Case cases[] = { { "missing", std::nullopt }, { "not JSON", "[{\"question_en\":" },
                           { "an object", "{\"question_en\":\"Q1\"}" }, { "empty list", "[]" },
                           { "list of numbers", "[1, 2, 3]" }, { "text", "\"p1maths\"" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestAppOptions options;
        options.surface = engine::Surface::Null;
        testing_support::TestApp t(options);
        const std::filesystem::path workingCopy = std::filesystem::path(t.documentsDir()) / QuestionStore::kFileName;
        if (c.text)
            std::ofstream(workingCopy, std::ios::binary) << *c.text;
        else
            std::filesystem::remove(workingCopy);
        t.advance(500ms);
        ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
        t.advance(500ms);
        const auto* screen = dynamic_cast<const ScrExer*>(t.runtime().screens().find(ScrExer::kName));
        ASSERT_NE(screen, nullptr);
        const Quiz& quiz = screen->quiz();

        const auto shipped = t.main().store().loadShipped();
        ASSERT_TRUE(shipped && shipped->is_array());
        ASSERT_EQ(quiz.questions().size(), shipped->size());
        EXPECT_TRUE(std::is_permutation(quiz.questions().begin(), quiz.questions().end(), shipped->begin()));
        EXPECT_EQ(quiz.stage(), QuizStage::Running);
        EXPECT_TRUE(t.showsText(quiz.questions()[0]["question_en"].get<std::string>()));
        EXPECT_EQ(t.main().myApp().math_query_list, quiz.questions());
        EXPECT_EQ(t.harness().console().count("question file unusable, using the shipped questions"), 1);
    }
}

TEST(QuestionSource, AUsableWorkingCopyIsReadAfreshAtEveryQuizStart)
{
    testing_support::TestAppOptions options;
    options.surface = engine::Surface::Null;
    testing_support::TestApp t(options);
    t.advance(500ms);
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= 20; ++i)
        list.push_back({ { "question_en", "Q" + std::to_string(i) }, { "answer", "A" }, { "choicea", i },
                         { "choiceb", i + 1 }, { "choicec", i + 2 }, { "choiced", i + 3 } });
    for (std::size_t size : { 20u, 16u }) {
        SCOPED_TRACE(size);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(size), list.end());
        ASSERT_TRUE(t.main().store().rewrite(list));
        ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
        t.advance(500ms);
        const auto* screen = dynamic_cast<const ScrExer*>(t.runtime().screens().find(ScrExer::kName));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->quiz().questions().size(), size);
        EXPECT_TRUE(std::is_permutation(screen->quiz().questions().begin(), screen->quiz().questions().end(),
                                        list.begin()));
        ASSERT_TRUE(t.tapText("Exit"));
        t.advance(500ms);
    }
    EXPECT_EQ(t.harness().console().count("question file unusable, using the shipped questions"), 0);
}

} // namespace
} // namespace app
