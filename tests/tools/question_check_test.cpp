// numbrook-check as a question author runs it: every problem named with its record and field, or its
// line and column, and an exit code that says whether all files passed.
#include "tests/support/child_process.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace testing_support;

// Feeds small question files to numbrook-check and compares its whole output and its exit code
// with what is expected. One valid record serves as the building block: the cases join it with
// broken records, cut the JSON around it or repeat it until the file is too large. Every test
// writes its files to a temporary folder and passes their paths, except the last, which checks the
// question files kept in the source tree.
const std::string kGood = R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})";

TEST(QuestionCheck, NamesEveryProblemOfEveryFile)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;  // After "<file>: " or "<file>:".
        bool folder { false };           // A folder stands at the file's name instead.
    };
    const std::vector<Case> cases = {
        { "[" + kGood + ",\n" + kGood + "]", { " ok, 2 questions" } },
        { "[" + kGood + R"(, {"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4, "note": "kept"}])",
          { " ok, 2 questions" } },
        { R"([{"question_en": "Q", "choicea": 1, "choiceb": 2}])",
          { " record 1, field answer: is missing", " record 1, field choicec: is missing",
            " record 1, field choiced: is missing" } },
        { "[" + kGood + R"(, {"question_en": ["Q"], "answer": "B", "choicea": {}, "choiceb": 2, "choicec": false, "choiced": 4}])",
          { " record 2, field question_en: is an array, not a string",
            " record 2, field choicea: is an object, not a string or a number",
            " record 2, field choicec: is a boolean, not a string or a number" } },
        { R"([{"question_en": "Q", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4},
             {"question_en": "Q", "answer": "AB", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4}])",
          { R"( record 1, field answer: "a" is not one of "A" to "D")", R"( record 2, field answer: "AB" is not one of "A" to "D")" } },
        { R"([{"question_en": "Q", "answer": "A", "choicea": 7, "choiceb": 2, "choicec": "7", "choiced": 4}])",
          { R"( record 1, field choicec: repeats choicea ("7"))" } },
        { "[\n  " + kGood + "\n  " + kGood + "\n]",
          { "3:3: invalid JSON: syntax error while parsing array - unexpected '{'; expected ']'" } },
        { "{\"questions\": []}", { " the list is an object, not a JSON array" } },
        { "", { "1:1: invalid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal" } },
        { "", { " is not a file" }, true },
        { "[" + kGood + "]" + std::string("\0garbage", 8),
          { "1:" + std::to_string(kGood.size() + 3) + ": invalid JSON: a NUL byte after the value; expected end of input" } },
        { R"([{"question_en": ")" + std::string(1001, 'q') + R"(", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": ")"
              + std::string(101, 'd') + R"("}])",
          { " record 1, field question_en: is 1001 characters long, more than 1000",
            " record 1, field choiced: is 101 characters long, more than 100" } },
        { R"([{"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4, "question_say": ["Q"]},
             {"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4, "question_say": "Q, said"}])",
          { " record 1, field question_say: is an array, not a string" } },
        { "[{\"question_en\": \"Q\", \"answer\": \"A\", \"choicea\": 1, \"choiceb\": 2, \"choicec\": 3, \"choiced\": "
              + std::string(65, '[') + std::string(65, ']') + "}]",
          { " values are nested more than 64 levels deep" } },
    };
    TempDir dir;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index gives each case a path of its own, so a folder made for one case cannot stand
        // in the way of another's file.
        const std::string file = dir.path() + "/case" + std::to_string(i) + ".json";
        if (cases[i].folder)
            std::filesystem::create_directory(file);
        else
            std::ofstream(file, std::ios::binary) << cases[i].text;
        const auto result = runProgram(NUMBROOK_CHECK_BINARY, { file });
        std::string expected;
        for (const auto& line : cases[i].lines)
            expected += file + ":" + line + "\n";
        // Compares the whole output, so an extra, missing or reordered problem fails as well as a
        // wrong one.
        EXPECT_EQ(result.out, expected) << cases[i].text;
        // The first expected line decides the exit code: 0 when it starts with " ok", otherwise 1.
        EXPECT_EQ(result.exitCode, cases[i].lines.front().rfind(" ok", 0) == 0 ? 0 : 1) << cases[i].text;
    }
}

TEST(QuestionCheck, PassesOnlyWhenEveryFilePasses)
{
    TempDir dir;
    const std::string good = dir.path() + "/good.json";
    const std::string bad = dir.path() + "/bad.json";
    std::ofstream(good) << "[" + kGood + "]";
    std::ofstream(bad) << "[]";
    // The bad file stands before the missing one, which shows that the checker goes on after a
    // failure and reports in the order of its arguments.
    const auto mixed = runProgram(NUMBROOK_CHECK_BINARY, { good, bad, dir.path() + "/missing.json" });
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(mixed.out, good + ": ok, 1 questions\n" + bad + ": the list is empty\n" + dir.path() +
                             "/missing.json: cannot be read\n");
    EXPECT_EQ(runProgram(NUMBROOK_CHECK_BINARY, { good, good }).exitCode, 0);
    // Being given no files exits with 2, which a script can tell from the 1 for a file that
    // failed.
    EXPECT_EQ(runProgram(NUMBROOK_CHECK_BINARY, {}).exitCode, 2);
}

TEST(QuestionCheck, AFileLargerThanTheAppReadsIsRefused)
{
    TempDir dir;
    const std::string file = dir.path() + "/large.json";
    std::string text = "[" + kGood;
    // Stops at 8388608 bytes or just above, and the closing "]" adds one more, so the file is
    // always over the limit. It is valid JSON made of good records, which leaves its size as the
    // only thing to refuse.
    while (text.size() < 8 * 1024 * 1024)
        text += "," + kGood;
    std::ofstream(file, std::ios::binary) << text << "]";
    const auto result = runProgram(NUMBROOK_CHECK_BINARY, { file });
    EXPECT_EQ(result.out, file + ": is larger than the 8388608 bytes the app reads\n");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(QuestionCheck, TheShippedFileAndTheServerBankPass)
{
    const std::string source = NUMBROOK_SOURCE_DIR;
    const auto result = runProgram(NUMBROOK_CHECK_BINARY,
                                   { source + "/resources/p1maths.json", source + "/tools/server/bank/1-M.json" });
    // Looks only at the exit code, so warnings about long texts would not fail this test; the
    // output is shown if it does.
    EXPECT_EQ(result.exitCode, 0) << result.out;
}

} // namespace
