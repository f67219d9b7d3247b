// The question store: load, the shipped copy, and a rewrite that is all or nothing.
#include "app/bank/question_store.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace app {
namespace {

using testing_support::TestApp;

// The app starts with a working copy equal to the shipped one. A file cut short and a missing file
// must both give null, with no exception and no quiet switch to the shipped copy, which is a
// separate call.
TEST(QuestionStore, LoadDecodesTheWorkingCopyAndSaysNothingForABrokenOne)
{
    TestApp t;
    const QuestionStore& store = t.main().store();
    const auto list = store.load();
    ASSERT_TRUE(list != nullptr);
    EXPECT_FALSE(list->empty());
    EXPECT_EQ(*list, *store.loadShipped());
    std::ofstream(t.documentsDir() + "/p1maths.json", std::ios::trunc) << "[{\"question_en\": ";
    EXPECT_FALSE(store.load() != nullptr);
    std::filesystem::remove(t.documentsDir() + "/p1maths.json");
    EXPECT_FALSE(store.load() != nullptr);
}

TEST(QuestionStore, RewriteWritesTheEncodingOfTheListAndKeepsExtraFields)
{
    TestApp t;
    // The choices mix whole number, text and fraction, and "hint" is a field the quiz does not
    // show, so a rewrite that kept only the shown fields would be caught.
    const nlohmann::json list = nlohmann::json::parse(
        R"([{"question_en":"2 + 2?","answer":"B","choicea":3,"choiceb":4,"choicec":"five","choiced":0.5,"hint":"count"}])");
    ASSERT_TRUE(t.main().store().rewrite(list.dump()));
    // Both sides are compared as parsed JSON, so spacing and the order of keys do not matter,
    // while a lost field or a changed type does.
    EXPECT_EQ(nlohmann::json::parse(testing_support::readWhole(t.documentsDir() + "/p1maths.json")), list);
    EXPECT_EQ(testing_support::listOrEmpty(t.main().store().load()), testing_support::compact(list));
}

TEST(QuestionStore, ARewriteThatCannotWriteLeavesTheWorkingCopyAsItWas)
{
    TestApp t;
    const std::string before = testing_support::readWhole(t.documentsDir() + "/p1maths.json");
    // A full disk, as far as this process can tell.
    testing_support::FileSizeLimit full(before.size() / 2);
    EXPECT_FALSE(t.main().store().rewrite(before + before));
    EXPECT_EQ(testing_support::readWhole(t.documentsDir() + "/p1maths.json"), before);
}

// Each case replaces the working copy with a single record and checks either its six texts or the
// refusal with a reason.
TEST(QuestionStore, LoadKeepsTheShownTextsOfEveryRecordAndRefusesWhatNoPupilCouldRead)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> texts;  // question, answer and the four choices of record 1; none: refused.
    };
    const std::string longQuestion(1001, 'q');
    // The last character takes three bytes in UTF-8. The case is accepted, which shows that the
    // limit of 1000 counts characters: counted in bytes, this text would be two over.
    const std::string longestQuestion = std::string(999, 'q') + "\xE2\x88\x92";  // 1000 characters, 1002 bytes.
    // Numbers lose needless zeros: 3.0 is shown as "3" and -2.50 as "-2.5". A "question_en" inside
    // another field does not count as the record's own. The nested case is 65 levels deep: the
    // list, the record and 63 brackets. Adding '\0' as a character keeps the NUL in the string.
    const std::vector<Case> cases = {
        { "numbers in plain decimal", R"([{"question_en": "Q", "answer": "A", "choicea": 3, "choiceb": 3.0, "choicec": 0.5, "choiced": -2.50, "x": [1]}])",
          { "Q", "A", "3", "3", "0.5", "-2.5" } },
        { "missing fields as empty text", R"([{"choicea": "a", "extra": {"question_en": "not this"}}])",
          { "", "", "a", "", "", "" } },
        { "the longest question", R"([{"question_en": ")" + longestQuestion + R"(", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4}])",
          { longestQuestion, "a", "1", "2", "3", "4" } },
        { "a question too long", R"([{"question_en": ")" + longQuestion + R"(", "answer": "A"}])", {} },
        { "a choice too long", R"([{"question_en": "Q", "choiced": ")" + std::string(101, 'd') + R"("}])", {} },
        { "an answer too long", R"([{"question_en": "Q", "answer": ")" + std::string(101, 'A') + R"("}])", {} },
        { "nested too deep", "[{\"question_en\": \"Q\", \"x\": " + std::string(63, '[') + std::string(63, ']') + "}]", {} },
        { "trailing garbage", std::string(R"([{"question_en": "Q"}])") + '\0' + "garbage", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp t;
        std::ofstream(t.documentsDir() + "/p1maths.json", std::ios::binary | std::ios::trunc) << c.file;
        CopyProblem problem;
        const auto list = t.main().store().load(&problem);
        // No expected texts means a refusal, and a refusal must also fill in the reason.
        if (c.texts.empty()) {
            EXPECT_EQ(list, nullptr);
            EXPECT_FALSE(problem.why.empty());
            continue;
        }
        ASSERT_NE(list, nullptr) << problem.why;
        // Fatal, as the record at index 0 is read next.
        ASSERT_EQ(list->size(), 1u);
        const QuestionRecord r = (*list)[0];
        EXPECT_EQ((std::vector<std::string> { std::string(r.question()), std::string(r.answer()), std::string(r.choice(0)),
                                               std::string(r.choice(1)), std::string(r.choice(2)), std::string(r.choice(3)) }),
                  c.texts);
    }
}

TEST(QuestionStore, AWorkingCopyLargerThanADownloadCanBringIsNotRead)
{
    TestApp t;
    const std::string record = R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})";
    std::string file = "[" + record;
    // Stops at the first size over the limit. Every record is well formed, so the size is the only
    // ground for refusing the file.
    while (file.size() <= QuestionFormat::kMaxFileBytes)
        file += "," + record;
    std::ofstream(t.documentsDir() + "/p1maths.json", std::ios::binary | std::ios::trunc) << file << "]";
    EXPECT_EQ(t.main().store().load(), nullptr);
    const auto& diagnostics = t.harness().console().diagnostics();
    // Whole lines are compared and exactly one must match. The size is one more than the string's,
    // because the closing bracket was written straight to the file.
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(),
                         "storage: " + t.documentsDir() + "/p1maths.json: " + std::to_string(file.size() + 1)
                             + " bytes, more than the " + std::to_string(QuestionFormat::kMaxFileBytes) + " read for it"),
              1);
}

} // namespace
} // namespace app
