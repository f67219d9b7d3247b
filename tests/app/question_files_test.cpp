// Checks the question file shipped with the app and every bank of the question server:
// record shape, texts that fit their boxes, distinct choices, bank coverage and the
// sums and differences the questions ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Constants in one source file are initialised in the order they are written, so this one has to
// stay above the paths built from it.
const fs::path kSourceDir = NUMBROOK_SOURCE_DIR;
const fs::path kShippedFile = kSourceDir / "resources" / "p1maths.json";
const fs::path kBankDir = kSourceDir / "tools" / "server" / "bank";
const fs::path kGradeOneMathsBank = kBankDir / "1-M.json";

// Lower limits for the number of records. They also keep the other tests from passing on nothing,
// because a missing or unreadable file counts as zero records.
constexpr std::size_t kMinShippedRecords = 60;
constexpr std::size_t kMinGradeOneMathsBankRecords = 120;

// The app shows a question in a 290 x 130 box at size 18 and a choice in a 50 x 30 box at size 20.
constexpr std::size_t kMaxQuestionChars = 110;
// Counted in characters by utf8Length and not in bytes, so a sign that takes three bytes uses up
// one of the four.
constexpr std::size_t kMaxChoiceChars = 4;

// Runs parallel to kAnswerLetters: the letter at index 2, "C", marks the field at index 2,
// choicec. Reordering one array without the other would check the wrong choice.
const std::array<std::string, 4> kChoiceFields = {"choicea", "choiceb", "choicec", "choiced"};
const std::array<std::string, 4> kAnswerLetters = {"A", "B", "C", "D"};

struct QuestionFile {
    fs::path path;
    json records;  // Discarded when the file is missing or not valid JSON.
};

// Relative to the source folder and with forward slashes, so that messages read the same on each
// machine.
std::string displayName(const fs::path& path)
{
    return fs::relative(path, kSourceDir).generic_string();
}

// Adds 1 to the index, so messages count records from 1 while the code counts from 0.
std::string where(const QuestionFile& file, std::size_t index, const std::string& field)
{
    return displayName(file.path) + " record " + std::to_string(index + 1) + " field " + field;
}

QuestionFile loadQuestionFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing with exceptions turned off gives a discarded value for bad text, and a file that
    // cannot be opened gives the same. Either way is_array() is false, and the tests report the
    // file instead of stopping at an exception.
    return {path, in ? json::parse(text.str(), nullptr, false) : json(json::value_t::discarded)};
}

// A missing folder gives an empty list and no exception. Subfolders are not searched.
std::vector<fs::path> bankPaths()
{
    std::vector<fs::path> paths;
    if (fs::is_directory(kBankDir)) {
        for (const auto& entry : fs::directory_iterator(kBankDir)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                paths.push_back(entry.path());
            }
        }
    }
    // A directory iterator promises no order, so sorting keeps the order of the failure messages
    // the same from run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<QuestionFile> allQuestionFiles()
{
    std::vector<QuestionFile> files{loadQuestionFile(kShippedFile)};
    for (const auto& path : bankPaths()) {
        files.push_back(loadQuestionFile(path));
    }
    return files;
}

// Records of a file, or nothing when the file is not an array; the parse test reports that.
const json& recordsOf(const QuestionFile& file)
{
    // Static, because the function returns a reference that must outlive the call. The other
    // reference it returns points into the file passed in, so that file has to live as long as the
    // records are used.
    static const json kNoRecords = json::array();
    return file.records.is_array() ? file.records : kNoRecords;
}

// Text form of a choice, so that the number 3 and the string "3" compare equal.
std::optional<std::string> choiceText(const json& choice)
{
    if (choice.is_string()) {
        return choice.get<std::string>();
    }
    // dump() writes the number as JSON: 3 becomes "3" and 2.5 becomes "2.5". A fraction written as
    // 3.0 stays "3.0" and so differs from the string "3".
    if (choice.is_number()) {
        return choice.dump();
    }
    // Booleans, null, arrays and objects have no text form here, which the field test reports as a
    // wrong type.
    return std::nullopt;
}

std::size_t utf8Length(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Bytes of the form 10xxxxxx continue a character and are skipped. "9 − 4" takes seven
        // bytes, three of them for the minus sign, and counts as five characters.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The result of the one "a + b" or "a − b" in a question, or nothing when there is none or
// more than one. The right operand is only looked ahead at, so "2 + 3 + 4" counts as two.
std::optional<long long> singleSumOrDifference(const std::string& question)
{
    // The long minus sign is three bytes and the pattern works on bytes, so it is a separate
    // alternative and not part of a bracket set. The lookahead captures the right number without
    // consuming it: in "2 + 3 + 4" the first match ends before the 3, which can then begin the
    // second.
    static const std::regex kPattern("([0-9]+)[ ]*(\\+|-|\xE2\x88\x92)[ ]*(?=([0-9]+))");
    auto match = std::sregex_iterator(question.begin(), question.end(), kPattern);
    const auto end = std::sregex_iterator();
    // The comparison with end has to come first, as stepping past the end iterator is undefined.
    if (match == end || std::next(match) != end) {
        return std::nullopt;
    }
    // The groups hold at least one digit, so the conversion can fail only on a number too large
    // for long long, where it throws.
    const long long left = std::stoll((*match)[1].str());
    const long long right = std::stoll((*match)[3].str());
    // Anything but a plus is one of the two minus signs, so "9 − 4" gives 5.
    return (*match)[2].str() == "+" ? left + right : left - right;
}

std::optional<std::size_t> answerIndex(const json& record)
{
    // The checks run from left to right: reading a missing key of a const object with [] is
    // undefined, so contains must come before it.
    if (!record.is_object() || !record.contains("answer") || !record["answer"].is_string()) {
        return std::nullopt;
    }
    // The match is exact, so "a" or "A " gives no index.
    const auto letter = std::find(kAnswerLetters.begin(), kAnswerLetters.end(),
                                  record["answer"].get<std::string>());
    if (letter == kAnswerLetters.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(letter - kAnswerLetters.begin());
}

TEST(QuestionFiles, ParseAsArraysOfObjects)
{
    // Without this check an empty or missing folder would pass unnoticed, as the loops over the
    // banks would have nothing to look at.
    EXPECT_FALSE(bankPaths().empty()) << displayName(kBankDir) << " holds no *.json bank";
    const std::regex bankName("[0-9]+-[A-Za-z]+\\.json");
    for (const auto& path : bankPaths()) {
        EXPECT_TRUE(std::regex_match(path.filename().string(), bankName))
            << displayName(path) << " is not named <grade>-<subject>.json";
    }
    for (const auto& file : allQuestionFiles()) {
        // Reported and skipped, so one broken file does not hide problems in the files after it.
        if (!file.records.is_array()) {
            ADD_FAILURE() << displayName(file.path) << " is missing or not a JSON array";
            continue;
        }
        for (std::size_t i = 0; i < file.records.size(); ++i) {
            EXPECT_TRUE(file.records[i].is_object())
                << displayName(file.path) << " record " << i + 1 << " is not an object";
        }
    }
}

TEST(QuestionFiles, RecordsHoldExactlyTheSixFieldsWithTheirTypes)
{
    std::vector<std::string> fields{"question_en", "answer"};
    fields.insert(fields.end(), kChoiceFields.begin(), kChoiceFields.end());
    for (const auto& file : allQuestionFiles()) {
        const json& records = recordsOf(file);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const json& record = records[i];
            // A record that is not an object is already reported by the parse test, and has no
            // fields to check here.
            if (!record.is_object()) {
                continue;
            }
            for (const auto& field : fields) {
                EXPECT_TRUE(record.contains(field)) << where(file, i, field) << " is missing";
            }
            // The loop above finds missing fields and this one finds surplus ones; together they
            // require exactly the six names.
            for (const auto& [key, value] : record.items()) {
                EXPECT_TRUE(std::find(fields.begin(), fields.end(), key) != fields.end())
                    << where(file, i, key) << " is not a question field";
            }
            if (record.contains("question_en")) {
                EXPECT_TRUE(record["question_en"].is_string() && !record["question_en"].empty())
                    << where(file, i, "question_en") << " is not a non-empty string";
            }
            if (record.contains("answer")) {
                EXPECT_TRUE(answerIndex(record).has_value())
                    << where(file, i, "answer") << " is " << record["answer"].dump()
                    << ", not one of \"A\" to \"D\"";
            }
            for (const auto& field : kChoiceFields) {
                if (record.contains(field)) {
                    EXPECT_TRUE(choiceText(record[field]).has_value())
                        << where(file, i, field) << " is " << record[field].dump()
                        << ", neither a string nor a number";
                }
            }
        }
    }
}

TEST(QuestionFiles, TextsFitTheirBoxes)
{
    for (const auto& file : allQuestionFiles()) {
        const json& records = recordsOf(file);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const json& record = records[i];
            // contains returns false for anything that is not an object, so such records pass
            // through without a check of their own.
            if (record.contains("question_en") && record["question_en"].is_string()) {
                const auto length = utf8Length(record["question_en"].get<std::string>());
                EXPECT_LE(length, kMaxQuestionChars)
                    << where(file, i, "question_en") << " is too long for the question box";
            }
            for (const auto& field : kChoiceFields) {
                // A missing choice or one of the wrong type gives no text and is skipped, because
                // the field test reports both.
                const auto text = record.contains(field) ? choiceText(record[field]) : std::nullopt;
                if (text) {
                    EXPECT_TRUE(!text->empty() && utf8Length(*text) <= kMaxChoiceChars)
                        << where(file, i, field) << " \"" << *text
                        << "\" must be 1 to " << kMaxChoiceChars << " characters";
                }
            }
        }
    }
}

TEST(QuestionFiles, ChoicesOfARecordDiffer)
{
    for (const auto& file : allQuestionFiles()) {
        const json& records = recordsOf(file);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const json& record = records[i];
            for (std::size_t a = 0; a < kChoiceFields.size(); ++a) {
                // Starting at a + 1 compares each pair once, six pairs for four choices, and never
                // a choice with itself.
                for (std::size_t b = a + 1; b < kChoiceFields.size(); ++b) {
                    const auto& first = kChoiceFields[a];
                    const auto& second = kChoiceFields[b];
                    if (!record.contains(first) || !record.contains(second)) {
                        continue;
                    }
                    const auto firstText = choiceText(record[first]);
                    // Two choices without a text form would compare equal as empty optionals, so
                    // the first must hold a text. That also lets the message read *firstText,
                    // which is evaluated only on failure.
                    EXPECT_FALSE(firstText && firstText == choiceText(record[second]))
                        << where(file, i, second) << " repeats " << first << " \"" << *firstText << "\"";
                }
            }
        }
    }
}

TEST(QuestionFiles, MarkedChoiceIsTheSumOrDifferenceAsked)
{
    for (const auto& file : allQuestionFiles()) {
        std::size_t checked = 0;
        const json& records = recordsOf(file);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const json& record = records[i];
            if (!record.contains("question_en") || !record["question_en"].is_string()) {
                continue;
            }
            const auto result = singleSumOrDifference(record["question_en"].get<std::string>());
            const auto index = answerIndex(record);
            // Questions without exactly one sum or difference cannot be worked out here, and a bad
            // answer letter is reported by the field test.
            if (!result || !index) {
                continue;
            }
            ++checked;
            const auto& field = kChoiceFields[*index];
            const auto marked = record.contains(field) ? choiceText(record[field]) : std::nullopt;
            // For "What is 9 − 4?" with answer "B" the index is 1, so choiceb has to read "5", as
            // a number or as a string. A missing choice is an empty optional, which equals no
            // string and fails.
            EXPECT_EQ(marked, std::to_string(*result))
                << where(file, i, field) << " is marked by answer " << record["answer"].dump()
                << " for \"" << record["question_en"].get<std::string>() << "\"";
        }
        // Only the shipped file must have such questions. A bank of the server may hold none and
        // still pass.
        if (file.path == kShippedFile) {
            EXPECT_GT(checked, 0U) << displayName(file.path) << " asks no sum or difference to check";
        }
    }
}

TEST(QuestionFiles, ShippedFileAndGradeOneMathsBankAreLargeEnough)
{
    // A missing file gives zero records and so fails here as well. The temporary file lives until
    // the end of the statement, long enough for size() to read through the reference.
    EXPECT_GE(recordsOf(loadQuestionFile(kShippedFile)).size(), kMinShippedRecords)
        << displayName(kShippedFile) << " holds too few records";
    EXPECT_GE(recordsOf(loadQuestionFile(kGradeOneMathsBank)).size(), kMinGradeOneMathsBankRecords)
        << displayName(kGradeOneMathsBank) << " holds too few records";
}

TEST(QuestionFiles, GradeOneMathsBankHoldsEveryShippedRecordUnchanged)
{
    // Both files are kept in variables because the references below point into them.
    const QuestionFile shipped = loadQuestionFile(kShippedFile);
    const QuestionFile bankFile = loadQuestionFile(kGradeOneMathsBank);
    const json& bank = recordsOf(bankFile);
    const json& records = recordsOf(shipped);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const json& record = records[i];
        // An equal record anywhere in the bank will do; the position is free. What follows only
        // serves to say what differs.
        if (std::find(bank.begin(), bank.end(), record) != bank.end()) {
            continue;
        }
        // Looks for the same question text, to tell a changed record from one that is absent.
        const auto sameQuestion = std::find_if(bank.begin(), bank.end(), [&](const json& candidate) {
            return candidate.is_object() && record.is_object() && candidate.contains("question_en") &&
                   record.contains("question_en") && candidate["question_en"] == record["question_en"];
        });
        if (sameQuestion == bank.end()) {
            ADD_FAILURE() << where(shipped, i, "question_en") << " is not in "
                          << displayName(kGradeOneMathsBank);
            continue;
        }
        json fields = record;
        // Makes the union of the keys of both records, so a field that exists on one side only is
        // also visited. The merged values are not used: the comparison reads the two original
        // records.
        fields.update(*sameQuestion);
        for (const auto& [key, value] : fields.items()) {
            EXPECT_TRUE(record.contains(key) && sameQuestion->contains(key) &&
                        record[key] == (*sameQuestion)[key])
                << where(shipped, i, key) << " differs in " << displayName(kGradeOneMathsBank)
                << " record " << (sameQuestion - bank.begin()) + 1;
        }
    }
}

// Pupils soon learn a favourite letter, and the app must cope with numbers as well as texts.
TEST(QuestionFiles, AnswersAreSpreadAndNumbersAppearAmongTheChoices)
{
    for (const auto& path : {kShippedFile, kGradeOneMathsBank}) {
        const QuestionFile file = loadQuestionFile(path);
        const json& records = recordsOf(file);
        std::array<std::size_t, 4> perLetter{};
        std::size_t withNumbers = 0;
        for (const auto& record : records) {
            // Records without a valid letter are left out of the tally but still count in the
            // total that the shares are measured against.
            if (const auto index = answerIndex(record)) {
                ++perLetter[*index];
            }
            // Adds 1 per record, however many of its choices are numbers.
            withNumbers += std::any_of(kChoiceFields.begin(), kChoiceFields.end(), [&](const auto& field) {
                return record.contains(field) && record[field].is_number();
            });
        }
        for (std::size_t letter = 0; letter < kAnswerLetters.size(); ++letter) {
            // Asks for at least a sixth per letter, multiplied out so that no division rounds the
            // limit down: 60 records need 10 of each letter, and 61 need 11. An empty file would
            // pass, which the size test catches.
            EXPECT_GE(perLetter[letter] * 6, records.size())
                << displayName(path) << " marks answer " << kAnswerLetters[letter]
                << " in only " << perLetter[letter] << " of " << records.size() << " records";
        }
        // At least a third of the records need a number among their choices: 20 of 60, or 21 of
        // 61.
        EXPECT_GE(withNumbers * 3, records.size())
            << displayName(path) << " has number choices in only " << withNumbers << " records";
    }
}

// A broken pattern would let the arithmetic check pass without looking at any question.
TEST(SumOrDifferencePattern, FindsExactlyOneSumOrDifference)
{
    struct Case {
        std::string question;
        std::optional<long long> expected;
    };
    // In the "20 − 10" case the literal is split before the 10, because a hex escape takes in each
    // hex digit that follows and would swallow the number. The cases without a result have two
    // operations, a plus with no number after it, or no operation at all, as in a time or a list
    // of numbers.
    const std::vector<Case> cases = {
        {"What is 9 \xE2\x88\x92 4?", 5},
        {"What is 3 + 4?", 7},
        {"Add 11+6. What do you get?", 17},
        {"What is 12-3?", 9},
        {"What is 20 \xE2\x88\x92""10?", 10},
        {"What is 10 \xE2\x88\x92 10?", 0},
        {"What is 2 + 3 + 4?", std::nullopt},
        {"Is 5 + 2 the same as 9 \xE2\x88\x92 2?", std::nullopt},
        {"Fill the gap: 8 + __ = 10", std::nullopt},
        {"It is 4:00. What time will it be in one hour?", std::nullopt},
        {"Skip count by 2: 2, 4, 6, 8. What comes next?", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(singleSumOrDifference(c.question), c.expected) << c.question;
    }
}

}  // namespace
