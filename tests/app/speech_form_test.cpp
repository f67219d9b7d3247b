// Questions read aloud: each speech rule on its own, the texts of the shipped bank, and a record's whole
// speech with its choices and its own speech form.
#include "app/audio/speech_form.h"

#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using app::SpeechForm;
using nlohmann::json;

// Each rule in the table carries an example. It is put through the whole of say, not through its
// rule alone, so a rule that upsets another's example fails here.
TEST(SpeechForm, EveryRuleSaysItsOwnExampleAsItsTableGivesIt)
{
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(SpeechForm::rules().empty());
    for (const app::SpeechRule& rule : SpeechForm::rules()) {
        SCOPED_TRACE(rule.reads);
        EXPECT_EQ(SpeechForm::say(rule.written), rule.said);
    }
}

// A number gets a capital when it follows the end of a sentence, as in "birds. 3 more", but not at
// the very start of the text, so "1 ten" becomes "one ten". A hyphen is said as minus before or
// between digits and left alone between letters, as in "well-known".
TEST(SpeechForm, ReadsTheSignsBlanksTimesAndNumbersOfRealQuestions)
{
    struct Case {
        std::string written;
        std::string said;
    };
    // A colon makes a clock time if the hours and minutes are possible: 8:30 is eight thirty, 3:05
    // is three oh five and 4:00 is four o'clock. In 6:001 and 25:00 each side is read as a number
    // of its own. Three underscores make one blank, the same as two.
    const std::vector<Case> cases = {
        { "What is 3 + 4?", "What is three plus four?" },
        { "What is 11 + 6?", "What is eleven plus six?" },
        { "What is 18 \xE2\x88\x92 9?", "What is eighteen minus nine?" },
        { "What is 10 - 10?", "What is ten minus ten?" },
        { "Which sign goes in the gap? 7 __ 9", "Which sign goes in the gap? Seven blank nine" },
        { "Fill the gap: 8 + __ = 10", "Fill the gap: eight plus blank equals ten" },
        { "Fill the gap: ___+5=10", "Fill the gap: blank plus five equals ten" },
        { "Count on: 8, 9, 10, 11. What comes next?", "Count on: eight, nine, ten, eleven. What comes next?" },
        { "It is 4:00. What time will it be in one hour?", "It is four o'clock. What time will it be in one hour?" },
        { "School starts at 8:30 and ends at 12:15.", "School starts at eight thirty and ends at twelve fifteen." },
        { "Lunch is at 12:00, a snack at 3:05.", "Lunch is at twelve o'clock, a snack at three oh five." },
        { "1 ten and 5 ones make what number?", "one ten and five ones make what number?" },
        { "There are 5 birds. 3 more come.", "There are five birds. Three more come." },
        { "Skip count by 10: 10, 20, 30.", "Skip count by ten: ten, twenty, thirty." },
        { "Is 7 < 9 or 7 > 9?", "Is seven less than nine or seven greater than nine?" },
        { "Who came 3rd? And 2nd?", "Who came third? And second?" },
        { "-3 and 5-2 and a well-known sum", "minus three and five minus two and a well-known sum" },
        { "Half is 0.5 of 1,000.", "Half is zero point five of one thousand." },
        // Not clock times, not blanks, not days: left as numbers and words.
        { "6:001 and 25:00", "six: one and twenty-five: zero" },
        { "a_b", "a_b" },
        { "Sat on a Mon", "Sat on a Mon" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(SpeechForm::say(c.written), c.said);
    }
}

TEST(SpeechForm, SaysWholeNumbersAsEnglishDoes)
{
    struct Case {
        std::string digits;
        std::string said;
    };
    // Leading zeros are dropped, so 007 is seven. A last part below a hundred is joined by "and"
    // when something larger goes before it, as in 1005 and 2019. Twelve digits are still said as
    // one number; the thirteen of the last case are read out digit by digit.
    const std::vector<Case> cases = {
        { "0", "zero" },
        { "7", "seven" },
        { "007", "seven" },
        { "13", "thirteen" },
        { "20", "twenty" },
        { "21", "twenty-one" },
        { "99", "ninety-nine" },
        { "100", "one hundred" },
        { "105", "one hundred and five" },
        { "1000", "one thousand" },
        { "1005", "one thousand and five" },
        { "2019", "two thousand and nineteen" },
        { "1000000", "one million" },
        { "2000317", "two million three hundred and seventeen" },
        { "999999999999", "nine hundred and ninety-nine billion nine hundred and ninety-nine million nine "
                          "hundred and ninety-nine thousand nine hundred and ninety-nine" },
        { "1234567890123", "one two three four five six seven eight nine zero one two three" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(SpeechForm::numberWords(c.digits), c.said);
    }
}

// A record becomes one string: the question, then each choice after its letter, closed with a full
// stop. The answer field is not spoken, as the first case shows.
TEST(SpeechForm, ARecordIsItsQuestionThenItsFourChoices)
{
    struct Case {
        const char* what;
        // question_say takes the place of question_en if it is text with more than blanks in it; a
        // double space in it becomes single and a trailing one goes. A number or blanks there fall
        // back to question_en. A choice of true, or an array for a record, is said as nothing
        // while the letters remain.
        json record;
        std::string said;
    };
    // Choices may be numbers or text and are said alike. Here, unlike in say, a number that opens
    // the question gets a capital. "Thu" is said in full as the whole choice, while "Sun." stays
    // as it is and gets no second full stop.
    const std::vector<Case> cases = {
        { "numbers as choices",
          { { "question_en", "What is 3 + 4?" }, { "answer", "C" }, { "choicea", 8 }, { "choiceb", 6 },
            { "choicec", "7" }, { "choiced", 1 } },
          "What is three plus four? A: eight. B: six. C: seven. D: one." },
        { "signs as choices, and a question without a full stop",
          { { "question_en", "Which sign goes in the gap? 7 __ 9" }, { "choicea", "=" }, { "choiceb", ">" },
            { "choicec", "+" }, { "choiced", "<" } },
          "Which sign goes in the gap? Seven blank nine. A: equals. B: greater than. C: plus. D: less than." },
        { "a question that begins with a number",
          { { "question_en", "7 and what number make 10?" }, { "choicea", 17 }, { "choiceb", 2 },
            { "choicec", 3 }, { "choiced", 4 } },
          "Seven and what number make ten? A: seventeen. B: two. C: three. D: four." },
        { "times and days",
          { { "question_en", "What day comes after Monday?" }, { "choicea", "Thu" }, { "choiceb", "Tue" },
            { "choicec", "6:00" }, { "choiced", "Sun." } },
          "What day comes after Monday? A: Thursday. B: Tuesday. C: six o'clock. D: Sun." },
        { "its own speech form wins, said as written",
          { { "question_en", "What is 3 + 4?" }, { "question_say", "What is three and four  together? " },
            { "choicea", 8 }, { "choiceb", 6 }, { "choicec", 7 }, { "choiced", 1 } },
          "What is three and four together? A: eight. B: six. C: seven. D: one." },
        { "an empty or non-text speech form does not",
          { { "question_en", "What is 2 + 2?" }, { "question_say", 4 }, { "choicea", 4 }, { "choiceb", 3 },
            { "choicec", 2 }, { "choiced", 1 } },
          "What is two plus two? A: four. B: three. C: two. D: one." },
        { "a blank speech form does not either",
          { { "question_en", "What is 2 + 2?" }, { "question_say", "  " }, { "choicea", 4 }, { "choiceb", 3 },
            { "choicec", 2 }, { "choiced", 1 } },
          "What is two plus two? A: four. B: three. C: two. D: one." },
        { "missing fields say nothing of their own",
          { { "answer", "A" }, { "choiceb", true } },
          "A: . B: . C: . D: ." },
        { "not a record", json::array(), "A: . B: . C: . D: ." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SpeechForm::ofRecord(c.record), c.said);
    }
}

// Runs over both real banks, so a question with a sign or digit the rules miss fails here with its
// spoken text in the trace.
TEST(SpeechForm, EveryShippedAndServedQuestionIsSaidInWordsWithItsChoicesInOrder)
{
    for (const char* file : { "/resources/p1maths.json", "/tools/server/bank/1-M.json" }) {
        const json bank = json::parse(testing_support::readWhole(std::string(NUMBROOK_SOURCE_DIR) + file));
        ASSERT_GT(bank.size(), 10u) << file;
        for (const json& record : bank) {
            const std::string said = SpeechForm::ofRecord(record);
            SCOPED_TRACE(said);
            for (const char* sign : { "+", "\xE2\x88\x92", "=", "<", ">", "__" })
                EXPECT_EQ(said.find(sign), std::string::npos) << sign;
            // "-" only inside number words such as "twenty-one".
            for (std::size_t i = said.find('-'); i != std::string::npos; i = said.find('-', i + 1))
                EXPECT_TRUE(i > 0 && std::isalpha(static_cast<unsigned char>(said[i - 1]))
                            && std::isalpha(static_cast<unsigned char>(said[i + 1])));
            // The cast matters for the bytes of UTF-8 text: isdigit on a negative char is
            // undefined behaviour.
            for (char c : said)
                EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(c)));
            // The space before each letter means something has to be said before A, so a record
            // without a spoken question fails too.
            const auto a = said.find(" A: "), b = said.find(" B: "), c = said.find(" C: "), d = said.find(" D: ");
            ASSERT_NE(a, std::string::npos);
            // npos is the largest value of its type, so a missing B or C breaks the order, while a
            // missing D has to be checked for by itself.
            EXPECT_TRUE(a < b && b < c && c < d && d != std::string::npos);
            EXPECT_EQ(said.back(), '.');
        }
    }
}

} // namespace
