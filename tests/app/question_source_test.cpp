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

// Joins the six shown fields with bars in a fixed order, so two records can be compared as plain
// strings. A record with question Q, answer A and choices 1 to 4 becomes "Q|A|1|2|3|4". Fields
// other than these six leave no trace in the line.
std::string recordLine(const QuestionRecord& r)
{
    std::string line(r.question());
    line += "|" + std::string(r.answer());
    for (std::size_t c = 0; c < 4; ++c)
        line += "|" + std::string(r.choice(c));
    return line;
}

// The quiz's records in its order, and a list's in file order, one line each.
std::vector<std::string> questionLines(const Quiz& quiz)
{
    // The quiz's own order is kept, so a caller that compares with a list in file order has to
    // allow for the shuffle.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < quiz.questionCount(); ++i)
        out.push_back(recordLine(quiz.question(i)));
    return out;
}

std::vector<std::string> lines(const QuestionList& list)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back(recordLine(list[i]));
    return out;
}

// Each case puts a different unusable working copy in place, starts the exercise and expects the
// shipped questions in full. The file is changed after the app is built but before the exercise
// button is tapped, because the quiz reads it at its start.
TEST(QuestionSource, AWorkingCopyThatIsNoListOfRecordsGivesWayToTheShippedQuestions)
{
    struct Case {
        const char* name;
        std::optional<std::string> text;  // Nothing: no working copy at all.
        bool notAList;                    // The shuffle's warning is written.
    };
    // One well-formed record. In the NUL case only the bytes after the closing bracket can be the
    // reason for refusal.
    const std::string valid = R"([{"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4}])";
    // Two groups: text that is missing or does not parse to a list, and real lists that hold no
    // record fit to play. Only the first group expects the shuffle's warning. The explicit length
    // 8 keeps the NUL and the seven letters after it; without it the string would end at the NUL
    // and be empty.
    const std::vector<Case> cases = {
        { "missing", std::nullopt, true }, { "not JSON", "[{\"question_en\":", true },
        { "an object", "{\"question_en\":\"Q1\"}", true }, { "text", "\"p1maths\"", true },
        { "nested 100,000 levels deep", "[{\"question_en\": " + std::string(100000, '[') + std::string(100000, ']') + "}]", true },
        { "a list and garbage after a NUL byte", valid + std::string("\0garbage", 8), true },
        { "empty list", "[]", false }, { "list of numbers", "[1, 2, 3]", false },
        { "a question of a megabyte", "[{\"question_en\": \"" + std::string(1000000, 'q') + "\"}]", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestAppOptions options;
        options.surface = engine::Surface::Null;
        // A new app for each case, so the console counts at the end of the loop body belong to
        // this case alone.
        testing_support::TestApp t(options);
        const std::filesystem::path workingCopy = std::filesystem::path(t.documentsDir()) / QuestionStore::kFileName;
        // The temporary stream is closed at the end of its statement, so the whole text is on disk
        // before the app goes on. Binary mode keeps the bytes as given.
        if (c.text)
            std::ofstream(workingCopy, std::ios::binary) << *c.text;
        else
            std::filesystem::remove(workingCopy);
        t.advance(500ms);
        ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
        t.advance(500ms);
        // The cast gives null both for a screen that was not found and for one of another type,
        // and the assertion below stops the case before it is used.
        const auto* screen = dynamic_cast<const ScrExer*>(t.runtime().screens().find(ScrExer::kName));
        ASSERT_NE(screen, nullptr);
        const Quiz& quiz = screen->quiz();

        const auto shipped = t.main().store().loadShipped();
        ASSERT_TRUE(shipped && !shipped->empty());
        // This has to be fatal: is_permutation with three iterators reads as many records from the
        // second range as the first one has, and would run past its end if the quiz had more.
        ASSERT_EQ(quiz.questionCount(), shipped->size());
        const auto order = questionLines(quiz);
        const auto records = lines(*shipped);
        // The quiz shuffles its questions, so the same records are required but not the same
        // order.
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), records.begin()));
        // Compared by value with a separate load of the shipped copy; the check on math_query_list
        // further down compares the handles themselves, so the app and the quiz must share one
        // list.
        EXPECT_EQ(*quiz.list(), *shipped);
        EXPECT_EQ(quiz.stage(), QuizStage::Running);
        EXPECT_TRUE(t.showsText(std::string(quiz.question(0).question())));
        EXPECT_EQ(t.main().myApp().math_query_list, quiz.list());
        EXPECT_EQ(t.harness().console().count("question file unusable, using the shipped questions"), 1);
        EXPECT_EQ(t.harness().console().count("WARNING: shuffleTable() function expects a table"), c.notAList ? 1 : 0);
    }
}

// Takes the fallback away as well: the exercise must still open, with an empty quiz and a message
// on the screen.
TEST(QuestionSource, WhenTheShippedQuestionsAreUnusableTooTheConsoleSaysThatNothingIsPlayed)
{
    const std::string nothing = "question file unusable, and the shipped questions too: no questions to play";
    // Nothing stands for a resource folder without the question file, "[{" for a file cut off in
    // the middle of its first record.
    for (const std::optional<std::string>& shippedText : { std::optional<std::string>(), std::optional<std::string>("[{") }) {
        SCOPED_TRACE(shippedText ? "a broken shipped file" : "no shipped file");
        // The build's resources, with the shipped question file left out or broken.
        testing_support::TempDir resources;
        // Links to the other resources keep the app complete. The question file must not be
        // linked: the stream below would follow the link and overwrite the build's own copy.
        for (const auto& entry : std::filesystem::directory_iterator(NUMBROOK_RESOURCE_DIR))
            if (entry.path().filename() != QuestionStore::kFileName)
                std::filesystem::create_symlink(entry.path(), std::filesystem::path(resources.path()) / entry.path().filename());
        if (shippedText)
            std::ofstream(std::filesystem::path(resources.path()) / QuestionStore::kFileName) << *shippedText;
        testing_support::TestAppOptions options;
        options.surface = engine::Surface::Null;
        options.resourceDir = resources.path();
        // Built after the folder is filled, and declared after it, so the folder outlives the app.
        testing_support::TestApp t(options);
        t.advance(500ms);
        ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
        t.advance(500ms);
        const auto* screen = dynamic_cast<const ScrExer*>(t.runtime().screens().find(ScrExer::kName));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->quiz().questionCount(), 0u);
        EXPECT_TRUE(t.showsText("No questions to show yet."));
        const engine::Console& console = t.harness().console();
        EXPECT_EQ(console.count(nothing), 1);
        // The message about falling back would be untrue here, so it must be absent and not merely
        // joined by the other one.
        EXPECT_EQ(console.count("question file unusable, using the shipped questions"), 0);
        // A match at position 0 makes this a test for the beginning of the line. What follows the
        // prefix is left open, as the two cases fail for different reasons.
        EXPECT_NE(std::find_if(console.diagnostics().begin(), console.diagnostics().end(),
                               [](const std::string& d) { return d.rfind("quiz: the shipped copy ", 0) == 0; }),
                  console.diagnostics().end());
    }
}

// Plays two quizzes in one app and rewrites the file before each, so a list kept from the first
// quiz would show up as 20 questions where 16 are expected.
TEST(QuestionSource, AUsableWorkingCopyIsReadAfreshAtEveryQuizStart)
{
    testing_support::TestAppOptions options;
    options.surface = engine::Surface::Null;
    testing_support::TestApp t(options);
    t.advance(500ms);
    nlohmann::json list = nlohmann::json::array();
    // The number in the question and the shifted choices make every record's line different: the
    // first is "Q1|A|1|2|3|4", the second "Q2|A|2|3|4|5".
    for (int i = 1; i <= 20; ++i)
        list.push_back({ { "question_en", "Q" + std::to_string(i) }, { "answer", "A" }, { "choicea", i },
                         { "choiceb", i + 1 }, { "choicec", i + 2 }, { "choiced", i + 3 } });
    // The sizes must not grow, because the list is only ever cut. For 20 nothing is erased, for 16
    // the last four go; a larger size after a smaller one would put the iterator past the end.
    for (std::size_t size : { 20u, 16u }) {
        SCOPED_TRACE(size);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(size), list.end());
        ASSERT_TRUE(t.main().store().rewrite(list.dump()));
        ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
        t.advance(500ms);
        const auto* screen = dynamic_cast<const ScrExer*>(t.runtime().screens().find(ScrExer::kName));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->quiz().questionCount(), size);
        const auto order = questionLines(screen->quiz());
        const auto records = lines(testing_support::compact(list));
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), records.begin()));
        // Back to the menu, where the next round finds the exercise button again.
        ASSERT_TRUE(t.tapText("Exit"));
        t.advance(500ms);
    }
    // Counted over both rounds: neither start may have fallen back or warned.
    EXPECT_EQ(t.harness().console().count("question file unusable, using the shipped questions"), 0);
    EXPECT_EQ(t.harness().console().count("WARNING: shuffleTable() function expects a table"), 0);
}

} // namespace
} // namespace app
