// The question file's shared rules: what a download accepts, what a file author is told, and where.
#include "app/bank/question_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using app::QuestionFormat;
using app::QuestionRules;
using nlohmann::json;

// Feeds question lists as raw text to QuestionFormat::decode and compares the wording of the
// problems it reports, mostly through tables of text and expected message. kGood is the record
// that passes every rule set; withRecord places a second record after it, and firstProblem reduces
// a decode to its first message, or "" for an accepted list. Three rule sets are compared: Quiz
// tolerates faulty fields, App refuses them, and Authoring also refuses repeated choices. The
// later tests cover how choices are turned into text and what the decoded records give back.
const std::string kGood =
    R"({"question_en": "What is 3 + 4?", "answer": "C", "choicea": 8, "choiceb": 6, "choicec": 7, "choiced": 1})";

// Joins plain text without parsing it, so the record may be broken JSON. It lands second, so a
// message that names record 2 also shows that the good record before it was passed over correctly.
std::string withRecord(const std::string& record)
{
    return "[" + kGood + ", " + record + "]";
}

// The first problem the app would name, or "" when the text is an acceptable list.
std::string firstProblem(const std::string& text, QuestionRules rules = QuestionRules::App)
{
    // The limit of 1 asks for a single problem, so a table entry with several faults is judged by
    // whichever is reported first.
    const auto decoded = QuestionFormat::decode(text, rules, 1);
    // Checked for every text that passes through here: a list is returned exactly when there are
    // no problems, so callers may test either one.
    EXPECT_EQ(decoded.list == nullptr, !decoded.problems.empty()) << text;
    return decoded.problems.empty() ? "" : decoded.problems.front().describe();
}

TEST(QuestionFormat, AcceptsAndRefusesListsAsTheAppDoes)
{
    struct Case {
        std::string text;
        std::string problem;
    };
    // Expected columns count from 1. kGood is 104 characters, so in withRecord the second record
    // starts at column 108. An overflowing number is reported at its last character: -1e999 fills
    // places 48 to 53 of its record, giving 107 + 53 = 160. Input that ends too early is reported
    // one past its end: the cut-off second line has 27 characters, hence column 28. Changing
    // kGood's length moves the columns after it on the same line.
    const std::vector<Case> cases = {
        { "[" + kGood + "]", "" },
        { withRecord(R"({"question_en": "Q", "answer": "D", "choicea": "a", "choiceb": 0.5, "choicec": -2,
                        "choiced": "ten", "level": {"x": [1, 2]}, "answered": 1})"), "" },
        { "\xEF\xBB\xBF[" + kGood + "]", "" },
        { "[]", "the list is empty" },
        { "{}", "the list is an object, not a JSON array" },
        { "\"text\"", "the list is a string, not a JSON array" },
        { "null", "the list is null, not a JSON array" },
        { withRecord("7"), "record 2: is a number, not an object" },
        { withRecord("[]"), "record 2: is an array, not an object" },
        { withRecord(R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3})"),
          "record 2, field choiced: is missing" },
        { withRecord(R"({"answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          "record 2, field question_en: is missing" },
        { withRecord(R"({"question_en": 5, "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          "record 2, field question_en: is a number, not a string" },
        { withRecord(R"({"question_en": "Q", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          R"(record 2, field answer: "a" is not one of "A" to "D")" },
        { withRecord(R"({"question_en": "Q", "answer": " A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          R"(record 2, field answer: " A" is not one of "A" to "D")" },
        { withRecord(R"({"question_en": "Q", "answer": "E", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          R"(record 2, field answer: "E" is not one of "A" to "D")" },
        { withRecord(R"({"question_en": "Q", "answer": 1, "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          "record 2, field answer: is a number, not a string" },
        { withRecord(R"({"question_en": "Q", "answer": "B", "choicea": 1, "choiceb": true, "choicec": 3, "choiced": 4})"),
          "record 2, field choiceb: is a boolean, not a string or a number" },
        { withRecord(R"({"question_en": "Q", "answer": "B", "choicea": 1, "choiceb": 2, "choicec": null, "choiced": 4})"),
          "record 2, field choicec: is null, not a string or a number" },
        { "", "line 1, column 1: invalid JSON: syntax error while parsing value - unexpected end of input; "
              "expected '[', '{', or a literal" },
        { "<html><body>Internal Server Error</body></html>",
          "line 1, column 1: invalid JSON: syntax error while parsing value - invalid literal" },
        { "[" + kGood + ",\n  {\"question_en\": \"Q\", \"ans", "line 2, column 28: invalid JSON: syntax error while "
                                                              "parsing object key - invalid string: missing closing "
                                                              "quote; expected string literal" },
        { "[1] x", "line 1, column 5: invalid JSON: syntax error while parsing value - invalid literal; expected end "
                   "of input" },
        // A number beyond double range is an error of its own kind in the parser; it must not escape.
        { "[1e400]", "line 1, column 6: invalid JSON: number overflow parsing '1e400'" },
        { withRecord(R"({"question_en": "Q", "answer": "A", "choicea": -1e999, "choiceb": 2, "choicec": 3, "choiced": 4})"),
          "line 1, column 160: invalid JSON: number overflow parsing '-1e999'" },
        // Columns count characters: the minus sign before the error takes three bytes.
        { "[\"9 \xE2\x88\x92 4\" x]", "line 1, column 10: invalid JSON: syntax error while parsing array - invalid "
                                      "literal; expected ']'" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstProblem(c.text), c.problem) << c.text;
}

TEST(QuestionFormat, RefusesNestingDeeperThanTheLimitAnywhere)
{
    // Opens the given number of arrays and closes them again, so nested(2) is "[[]]".
    const auto nested = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
    };
    // The list and the record are already two levels, so the extra field reaches 66 with a limit
    // of 64. The field is one the format does not know, which shows that depth is counted in
    // ignored values too.
    const std::string deepExtra = withRecord(R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2,
        "choicec": 3, "choiced": 4, "extra": )" + nested(QuestionFormat::kMaxDepth) + "}");
    EXPECT_EQ(firstProblem(deepExtra), "values are nested more than 64 levels deep");
    // A million levels must neither overflow the stack nor be held.
    EXPECT_EQ(firstProblem(nested(1000000)), "values are nested more than 64 levels deep");
    // Two levels for list and record plus 61 nested arrays make 63, which is within the limit, so
    // the same unknown field is now accepted.
    const std::string shallowExtra = withRecord(R"({"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2,
        "choicec": 3, "choiced": 4, "extra": )" + nested(QuestionFormat::kMaxDepth - 3) + "}");
    EXPECT_EQ(firstProblem(shallowExtra), "");
}

TEST(QuestionFormat, NamesEveryProblemInRecordOrder)
{
    // Records 1, 3 and 4 are faulty and record 2 is good, which shows that a good record adds
    // nothing and that checking goes on after a bad one.
    const json list = json::parse(R"([
        {"question_en": "Q", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3},
        {"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4},
        "x",
        {"question_en": [], "answer": "B", "choicea": 1, "choiceb": {}, "choicec": 3, "choiced": 4}
    ])");
    std::vector<std::string> described;
    for (const auto& p : QuestionFormat::decode(list.dump(), QuestionRules::App).problems)
        described.push_back(p.describe());
    // Within a record the order is the checker's, not the text's. The dump sorts keys by name, so
    // in record 4 choiceb comes before question_en, yet question_en is reported first; in record 1
    // the missing choiced comes before the wrong answer.
    const std::vector<std::string> expected = {
        "record 1, field choiced: is missing",
        R"(record 1, field answer: "a" is not one of "A" to "D")",
        "record 3: is a string, not an object",
        "record 4, field question_en: is an array, not a string",
        "record 4, field choiceb: is an object, not a string or a number",
    };
    EXPECT_EQ(described, expected);
    // The third argument caps the number of problems: the same text gives five without it and two
    // here.
    EXPECT_EQ(QuestionFormat::decode(list.dump(), QuestionRules::App, 2).problems.size(), 2U);
    // front() refers into a temporary result, so the problem has to be copied into a value; a
    // reference would dangle after this statement.
    const auto first = QuestionFormat::decode(list.dump(), QuestionRules::App, 1).problems.front();
    EXPECT_EQ(first.record, 1U);
    EXPECT_EQ(first.field, "choiced");
}

TEST(QuestionFormat, AuthoringRulesAlsoRefuseEqualChoices)
{
    struct Case {
        std::string choices;
        std::string problem;  // Under the authoring rules; the app's rules accept every one.
    };
    // Choices are compared by the text a pupil would see, not by JSON type or value. So 3 repeats
    // "3" and 2.0 repeats 2, since both show as "2", while "0.50" and 0.5 show differently and may
    // stand together. In the last case choicec is named before choiced because the choices are
    // checked in order.
    const std::vector<Case> cases = {
        { R"("choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4)", "" },
        { R"("choicea": 1, "choiceb": 2, "choicec": 1, "choiced": 4)", "record 1, field choicec: repeats choicea (\"1\")" },
        { R"("choicea": 3, "choiceb": "3", "choicec": 5, "choiced": 4)", "record 1, field choiceb: repeats choicea (\"3\")" },
        { R"("choicea": 0.5, "choiceb": 2, "choicec": 3, "choiced": "0.5")", "record 1, field choiced: repeats choicea (\"0.5\")" },
        { R"("choicea": 2.0, "choiceb": 2, "choicec": 3, "choiced": 4)", "record 1, field choiceb: repeats choicea (\"2\")" },
        { R"("choicea": "0.50", "choiceb": 0.5, "choicec": 3, "choiced": 4)", "" },
        { R"("choicea": "x", "choiceb": "y", "choicec": "y", "choiced": "x")",
          "record 1, field choicec: repeats choiceb (\"y\")" },
    };
    for (const auto& c : cases) {
        const std::string text = R"([{"question_en": "Q", "answer": "A", )" + c.choices + "}]";
        EXPECT_EQ(firstProblem(text, QuestionRules::Authoring), c.problem) << c.choices;
        EXPECT_EQ(firstProblem(text, QuestionRules::App), "") << c.choices;
    }
    // Four equal choices give three problems, one for each choice that repeats an earlier one,
    // rather than six for the six equal pairs.
    const json twice = json::parse(R"([{"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 1,
                                        "choicec": 1, "choiced": 1}])");
    EXPECT_EQ(QuestionFormat::decode(twice.dump(), QuestionRules::Authoring).problems.size(), 3U);
}

TEST(QuestionFormat, ChoiceTextIsPlainDecimal)
{
    struct Case {
        json choice;
        std::string text;
    };
    // Whole doubles lose their fraction, so 2.0 reads "2" and 1e6 is written out in full. The pair
    // 1e20 and 1e21 marks the switch at the large end: the first is still written as 21 digits,
    // the second takes an exponent.
    const std::vector<Case> cases = {
        { 3, "3" }, { -12, "-12" }, { 0.5, "0.5" }, { 2.0, "2" }, { 0.1, "0.1" }, { 1e6, "1000000" },
        { 123.25, "123.25" }, { "seven", "seven" }, { "", "" },
        // Too small for 17 decimals: the shortest exponent form that reads back, never "0".
        { 1e-20, "1e-20" }, { -2.5e-19, "-2.5e-19" }, { 1.2345678901234567e-30, "1.2345678901234567e-30" },
        // From 1e21 on, the exponent form rather than hundreds of digits the number does not hold.
        { 1e20, "100000000000000000000" }, { 1e21, "1e+21" }, { -1.5e300, "-1.5e+300" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuestionFormat::choiceText(c.choice).value_or("<none>"), c.text) << c.choice.dump();
    // An integer too long for 64 bits reads as a double: shown short, and it reads back.
    const json huge = json::parse("1" + std::string(119, '6'));
    const std::string text = QuestionFormat::choiceText(huge).value();
    // 23 is the longest form that 17 significant digits can take here: 17 digits, a decimal point
    // and the five characters of "e+119".
    EXPECT_LE(text.size(), 23U) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), huge.get<double>()) << text;
    // Arrays, booleans and null have no choice text at all, which differs from the empty string
    // that an empty choice gives.
    EXPECT_FALSE(QuestionFormat::choiceText(json::array()).has_value());
    EXPECT_FALSE(QuestionFormat::choiceText(json(true)).has_value());
    EXPECT_FALSE(QuestionFormat::choiceText(json(nullptr)).has_value());
}

TEST(QuestionFormat, TextsNoPupilCouldReadMakeTheListUnusableUnderEveryRule)
{
    const std::string minus = "\xE2\x88\x92";  // One character in three bytes.
    // Needed because the string constructor that repeats can repeat only a single byte, and the
    // minus sign is three.
    const auto repeat = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Replaces one field of the good record, or adds it where kGood has none, as with
    // question_say. Everything else stays valid, so a reported problem can come only from the text
    // under test.
    const auto record = [](const std::string& field, const std::string& text) {
        json r = json::parse(kGood);
        r[field] = text;
        return "[" + r.dump() + "]";
    };
    struct Case {
        std::string text;
        std::string problem;
    };
    // The limits count characters, not bytes: 1000 minus signs take 3000 bytes and pass, and one
    // more is refused. Pairs at 1000 and 1001 pin the edge for the question texts, and 100 and 101
    // do so for choiceb. The overlong answer is also not a letter from A to D, but its length is
    // the problem reported first.
    const std::vector<Case> cases = {
        { record("question_en", std::string(1000, 'q')), "" },
        { record("question_en", repeat(minus, 1000)), "" },
        { record("question_en", std::string(1001, 'q')), "record 1, field question_en: is 1001 characters long, more than 1000" },
        { record("question_en", repeat(minus, 1001)), "record 1, field question_en: is 1001 characters long, more than 1000" },
        { record("question_say", std::string(1000, 's')), "" },
        { record("question_say", std::string(1001, 's')), "record 1, field question_say: is 1001 characters long, more than 1000" },
        { record("choiceb", std::string(100, 'b')), "" },
        { record("choiceb", repeat(minus, 101)), "record 1, field choiceb: is 101 characters long, more than 100" },
        { record("choiced", std::string(1000000, 'd')), "record 1, field choiced: is 1000000 characters long, more than 100" },
        { record("answer", std::string(101, 'A')), "record 1, field answer: is 101 characters long, more than 100" },
    };
    // The limits hold even for Quiz, the most tolerant rule set, so the same expected messages
    // serve all three.
    for (const auto rules : { QuestionRules::Quiz, QuestionRules::App, QuestionRules::Authoring }) {
        // The failure message shows just the first 80 bytes, since one of the texts is over a
        // million bytes long.
        for (const auto& c : cases)
            EXPECT_EQ(firstProblem(c.text, rules), c.problem) << c.text.substr(0, 80) << " rules " << static_cast<int>(rules);
    }
    // A field no quiz shows has no limit of its own.
    EXPECT_EQ(firstProblem(withRecord(R"({"extra": ")" + std::string(200, 'x') + R"("})"), QuestionRules::Quiz), "");
}

TEST(QuestionFormat, NothingButWhiteSpaceMayFollowTheList)
{
    const std::string list = "[" + kGood + "]";
    struct Case {
        std::string text;
        std::string problem;
    };
    // Texts with a NUL are built with an explicit length, because a plain literal would end at
    // that byte: "\0garbage" is 1 + 7 = 8 bytes. The list is 106 characters, so a NUL directly
    // after it is at column 107. The NUL inside the list is at column 107 too, after the bracket,
    // 104 characters of record and the comma, but there the parser takes it for the end of input.
    const std::vector<Case> cases = {
        { list + " \n\t\r ", "" },
        { list + std::string("\0", 1), "line 1, column " + std::to_string(list.size() + 1)
                                          + ": invalid JSON: a NUL byte after the value; expected end of input" },
        { list + "\n" + std::string("\0garbage", 8), "line 2, column 1: invalid JSON: a NUL byte after the value; "
                                                      "expected end of input" },
        { list + "[]", "line 1, column " + std::to_string(list.size() + 1)
                           + ": invalid JSON: syntax error while parsing value - unexpected '['; expected end of input" },
        // A NUL inside the list is an error of the list itself.
        { "[" + kGood + std::string(",\0]", 3), "line 1, column " + std::to_string(kGood.size() + 3)
                                                    + ": invalid JSON: syntax error while parsing value - unexpected "
                                                      "end of input; expected '[', '{', or a literal" },
    };
    for (const auto rules : { QuestionRules::Quiz, QuestionRules::App }) {
        for (const auto& c : cases)
            EXPECT_EQ(firstProblem(c.text, rules), c.problem) << c.text;
    }
}

TEST(QuestionFormat, TheQuizPlaysRecordsTheAppWouldRefuseButNeverATextTooLongOrAListOfOtherThings)
{
    // The same text has two expected outcomes, one for each rule set, so the table shows where the
    // two part.
    struct Case {
        std::string text;
        std::string appProblem;
        std::string quizProblem;
    };
    // In the first four cases the fault lies within a record, as a missing, wrongly typed or
    // unknown value, and Quiz lets it through. In the last four the list is empty, is no array, or
    // holds something other than objects, and both rule sets give the same message.
    const std::vector<Case> cases = {
        { R"([{"choicea": 3}])", "record 1, field question_en: is missing", "" },
        { R"([{"question_en": "Q", "answer": "a", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4}])",
          R"(record 1, field answer: "a" is not one of "A" to "D")", "" },
        { R"([{"question_en": ["Q"], "answer": "A", "choicea": true, "choiceb": null, "choicec": 3, "choiced": 4}])",
          "record 1, field question_en: is an array, not a string", "" },
        { R"([{"question_en": "Q", "answer": "A", "choicea": 1, "choiceb": 2, "choicec": 3, "choiced": 4, "question_say": 5}])",
          "record 1, field question_say: is a number, not a string", "" },
        { "[1, 2]", "record 1: is a number, not an object", "record 1: is a number, not an object" },
        { "[]", "the list is empty", "the list is empty" },
        { "{}", "the list is an object, not a JSON array", "the list is an object, not a JSON array" },
        { "[[" + kGood + "]]", "record 1: is an array, not an object", "record 1: is an array, not an object" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstProblem(c.text, QuestionRules::App), c.appProblem) << c.text;
        EXPECT_EQ(firstProblem(c.text, QuestionRules::Quiz), c.quizProblem) << c.text;
    }
    // Quiz does not mind a question_en that is an array, as shown above, so here the depth limit
    // alone can refuse the text.
    const auto nested = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(firstProblem("[{\"question_en\": " + nested + "}]", QuestionRules::Quiz),
              "values are nested more than 64 levels deep");
}

TEST(QuestionFormat, RecordsKeepTheTextsTheQuizShows)
{
    const std::string text = R"([
        {"question_en": "Caf\u00e9 \"3\"?", "answer": "B", "choicea": 3, "choiceb": 3.0, "choicec": -0.5, "choiced": 1e-20,
         "level": {"deep": [1, {"question_en": "not this one"}]}, "answered": 1},
        {"question_en": "Big", "answer": "A", "choicea": 12345678901234567890, "choiceb": -7, "choicec": "seven",
         "choiced": 2.50, "question_say": "Big, said aloud", "choicea": "the later one"},
        {"choiceb": true, "choicec": null, "question_say": 4}
    ])";
    const auto decoded = QuestionFormat::decode(text, QuestionRules::Quiz);
    // Stops the test here on a null list, which the next line would dereference.
    ASSERT_NE(decoded.list, nullptr);
    // Refers to the list held by decoded, so decoded has to stay alive for as long as the records
    // are read.
    const auto& list = *decoded.list;
    // Has to stop the test on any other size, because the loop below uses the list's length to
    // index the three expected entries.
    ASSERT_EQ(list.size(), 3U);
    struct Expected {
        std::string question, answer;
        std::array<std::string, 4> choices;
        std::optional<std::string> say;
    };
    // The third record shows what stands in for unusable values: a missing question, answer or
    // choice and a null choice read as "", true reads as "true", and a question_say that is a
    // number counts as absent.
    const Expected expected[] = {
        { "Caf\xC3\xA9 \"3\"?", "B", { "3", "3", "-0.5", "1e-20" }, std::nullopt },
        { "Big", "A", { "the later one", "-7", "seven", "2.5" }, "Big, said aloud" },
        { "", "", { "", "true", "", "" }, std::nullopt },
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const app::QuestionRecord r = list[i];
        EXPECT_EQ(r.question(), expected[i].question) << i;
        EXPECT_EQ(r.answer(), expected[i].answer) << i;
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(r.choice(c), expected[i].choices[c]) << i << " " << c;
        // Presence is compared first, so a spoken text on one side only is a failure; the texts
        // themselves are compared only when both exist.
        EXPECT_EQ(r.say().has_value(), expected[i].say.has_value()) << i;
        if (r.say() && expected[i].say) {
            EXPECT_EQ(*r.say(), *expected[i].say);
        }
    }
    // A number and its text form compare as the same choice in both forms.
    for (const double v : { 3.0, 0.5, -12.0, 1e6, 123.25, 1e-20, 2.5e-19 })
        EXPECT_EQ(QuestionFormat::numberText(v), QuestionFormat::choiceText(json(v)).value()) << v;
}

} // namespace
