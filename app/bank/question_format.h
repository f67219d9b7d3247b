// The question file's rules in one place, for the app's download, its store and its quizzes, the question
// server and the file checker: one streaming decoder that checks every record as it reads it and keeps
// only the texts a quiz shows, with a position for every syntax error.
#pragma once

#include "app/bank/question_list.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class QuestionRules {
    Quiz,       // What a quiz plays: a missing or odd field shows as empty text, any answer can be tapped.
    App,        // What the app accepts from a download, and what a server may serve: every record whole.
    Authoring,  // The app's rules, and no two equal choices in a record.
};

struct FormatProblem {
    std::size_t record { 0 };  // From 1; 0 when the problem is not about one record.
    std::string field;         // Empty when the problem is not about one field.
    std::size_t line { 0 };    // From 1, with the column, for text that is not JSON; else 0.
    std::size_t column { 0 };
    std::string message;

    // "record 3, field answer: ...", "record 3: ...", "line 2, column 5: ..." or the message alone.
    std::string describe() const;
};

struct DecodedList {
    // Nothing when there is a problem.
    std::shared_ptr<const QuestionList> list;
    // A problem of the text alone, or the problems of the records in record order.
    std::vector<FormatProblem> problems;
    // Whether the text is a JSON array, whatever its records hold: false for text that is not JSON (or is
    // nested too deep to read) and for any other value.
    bool isList { false };
};

class QuestionFormat {
public:
    static constexpr std::array<const char*, 6> kFields = { "question_en", "answer", "choicea",
                                                            "choiceb",     "choicec", "choiced" };
    static constexpr std::array<const char*, 4> kChoiceFields = { "choicea", "choiceb", "choicec", "choiced" };
    // Deeper nesting is refused anywhere in the text. Records themselves need two levels.
    static constexpr int kMaxDepth = 64;
    // Texts longer than these, in characters, are more than a pupil can read on the screen.
    static constexpr std::size_t kMaxQuestionChars = 1000;
    static constexpr std::size_t kMaxChoiceChars = 100;
    // The largest question file that is read or accepted: the download's own cap.
    static constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

    // Decodes JSON text (UTF-8, an optional byte-order mark, nothing but white space after the value)
    // into a question list, checking every record by `rules`. At most `limit` problems are named; any
    // problem leaves the list out. A syntax error is given with its line and column, in characters.
    static DecodedList decode(std::string_view text, QuestionRules rules,
                              std::size_t limit = std::numeric_limits<std::size_t>::max());

    // A number as the quiz shows it: plain decimal, the shortest form that reads back (3.0 as "3").
    static std::string numberText(double value);
    // A choice as the quiz shows it: a text as it is, a number in plain decimal notation.
    static std::optional<std::string> choiceText(const nlohmann::json& choice);
    // The length of UTF-8 text in characters.
    static std::size_t characters(std::string_view text);
};

} // namespace app
