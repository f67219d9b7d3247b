// The question file's rules in one place, for the app's download, the question server and the file checker:
// decoding JSON text with a position for every syntax error, and checking a decoded list record by record.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class QuestionRules {
    App,        // What the app accepts from a download, and what a server may serve.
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

struct DecodedText {
    nlohmann::json value;  // Discarded when there is a problem.
    std::optional<FormatProblem> problem;
};

class QuestionFormat {
public:
    static constexpr std::array<const char*, 6> kFields = { "question_en", "answer", "choicea",
                                                            "choiceb",     "choicec", "choiced" };
    static constexpr std::array<const char*, 4> kChoiceFields = { "choicea", "choiceb", "choicec", "choiced" };
    // Deeper nesting is refused: encoding and comparing values recurse, and a hostile body must not
    // exhaust the stack. Records themselves need three levels.
    static constexpr int kMaxDepth = 64;

    // Decodes JSON text (UTF-8, an optional byte-order mark). A syntax error is given with its line
    // and column, counted in characters.
    static DecodedText decode(const std::string& text);

    // The problems of a decoded question list in record order, at most `limit` of them; none means
    // the list is acceptable. The list must be a non-empty array of objects, each with all six fields:
    // `question_en` a string, `answer` one of "A" to "D", the choices strings or numbers. Further
    // fields are allowed.
    static std::vector<FormatProblem> check(const nlohmann::json& list, QuestionRules rules,
                                            std::size_t limit = std::numeric_limits<std::size_t>::max());

    // A choice as the checks compare it: a text as it is, a number in its shortest plain decimal form that
    // reads back. The quiz does not use it: it writes its choices itself (Quiz::fieldText), numbers in the
    // JSON encoder's shortest form, so that 1e20 shows as "1e+20" there.
    static std::optional<std::string> choiceText(const nlohmann::json& choice);
};

} // namespace app
