// numbrook-check's warnings about texts too long for their boxes: measured with the app's fonts, named
// with their record and field, and never a failure.
#include "tests/support/child_process.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using namespace testing_support;

// Builds question lists whose texts are too long in chosen places, runs numbrook-check on them and
// reads its output line by line. The first test expects warnings next to a passing result, and the
// second puts a real error beside equally long texts and expects the warnings to disappear. Only
// the question and the last choice vary, so a warning can come from no other field.
json record(const std::string& question, const json& choiced)
{
    // The last choice may be a number or a string, but it must not equal 1, 2 or 3, or the checker
    // would report a repeated choice.
    return { { "question_en", question }, { "answer", "A" }, { "choicea", 1 },
             { "choiceb", 2 },           { "choicec", 3 },   { "choiced", choiced } };
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(QuestionFitCheck, WarnsOfEveryTextThatWouldBeDrawnSmallerOrCutAndStillPasses)
{
    // Three sentences of 85 characters make 255, and the doubled text below has 510. Both stay
    // under the checker's limit of 1000, past which the file would fail instead of drawing a
    // warning.
    std::string longQuestion;
    for (int i = 0; i < 3; ++i)
        longQuestion += "Sam counts the ducks on the pond, then the geese, and then the swans that swim past. ";
    std::string endless;
    for (int i = 0; i < 2; ++i)
        endless += longQuestion;
    const json list = json::array({
        record("What is 3 + 4?", 7),           // Fits everywhere.
        record(longQuestion, "twelve"),        // Both drawn smaller.
        record(endless, 1000000000),           // Cut even at the smallest size.
    });
    TempDir dir;
    const std::string file = dir.path() + "/long.json";
    std::ofstream(file) << list.dump();
    const auto result = runProgram(NUMBROOK_CHECK_BINARY, { file });
    EXPECT_EQ(result.exitCode, 0) << result.out;

    const auto out = lines(result.out);
    // Four warnings and the closing ok line. It has to be an ASSERT, because the code below
    // indexes out up to 4.
    ASSERT_EQ(out.size(), 5u) << result.out;
    const std::string shrunk = ": warning: too long for its box, drawn at ";
    struct Expected {
        std::string where;
        std::string wantedSize;  // Empty: cut off.
    };
    // In the order of the output: by record, and within a record the question before the choice.
    const Expected expected[] = {
        { "record 2, field question_en", "18" },
        { "record 2, field choiced", "20" },
        { "record 3, field question_en", "" },
        { "record 3, field choiced", "" },
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(out[i]);
        const std::string head = file + ": " + expected[i].where;
        ASSERT_EQ(out[i].rfind(head, 0), 0u);
        const std::string rest = out[i].substr(head.size());
        if (expected[i].wantedSize.empty()) {
            EXPECT_EQ(rest, ": warning: too long for its box even at 12, the pupil sees it cut off");
            continue;
        }
        ASSERT_EQ(rest.rfind(shrunk, 0), 0u);
        const std::string tail = " instead of " + expected[i].wantedSize;
        // Leaves at least one character between the two fixed parts, and keeps the subtraction
        // below from wrapping round.
        ASSERT_GT(rest.size(), shrunk.size() + tail.size());
        EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail);
        // stod stops at the space before "instead", so it reads just the drawn size.
        const double drawn = std::stod(rest.substr(shrunk.size()));
        // The size itself is left open: it must lie from 12, the smallest, up to but not including
        // the normal one.
        EXPECT_GE(drawn, 12);
        EXPECT_LT(drawn, std::stod(expected[i].wantedSize));
    }
    EXPECT_EQ(out[4], file + ": ok, 3 questions");
}

TEST(QuestionFitCheck, AFileWithProblemsGetsNoWarningsOnlyItsProblems)
{
    // At 400 characters the question is within the length limit, so the wrong answer is the only
    // problem in the record.
    std::string longQuestion(400, 'x');
    json bad = record(longQuestion, "twelve");
    bad["answer"] = "E";
    TempDir dir;
    const std::string file = dir.path() + "/bad.json";
    std::ofstream(file) << json::array({ bad }).dump();
    const auto result = runProgram(NUMBROOK_CHECK_BINARY, { file });
    EXPECT_EQ(result.exitCode, 1);
    // The exact comparison also rules out an ok line and a warning for "twelve", which does draw
    // one in the test above.
    EXPECT_EQ(result.out, file + ": record 1, field answer: \"E\" is not one of \"A\" to \"D\"\n");
}

} // namespace
