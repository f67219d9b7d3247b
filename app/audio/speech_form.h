// How a question is read aloud: the written signs, blanks, clock times and numbers of a text turned into
// words, by the rules of one table, and a record's question followed by its four choices.
#pragma once

#include "app/bank/question_list.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

#include <cstddef>
#include <string>
#include <vector>

namespace app {

// Where a rule may match: anywhere in a text, or only as the whole of it (an answer choice).
enum class RuleScope { Anywhere, WholeText };

struct SpeechRule {
    const char* reads;    // What the rule reads, in words.
    const char* written;  // An example as written...
    const char* said;     // ...and as said.
    RuleScope scope;
    // Bytes of `text` the rule takes from `at` on, 0 when it does not match there.
    std::size_t (*match)(const std::string& text, std::size_t at);
    std::string (*say)(const std::string& matched);
};

class SpeechForm {
public:
    // The field with a record's own speech form of its question; when it is a text, it is said as written.
    static constexpr const char* kQuestionSayField = "question_say";

    // Every rule, in the order they are tried at each place of a text.
    static const std::vector<SpeechRule>& rules();
    // A text with every rule applied, in single spaces.
    static std::string say(const std::string& text);
    // The question (its own speech form when the record has one), then "A: …. B: …. C: …. D: …."
    static std::string ofRecord(const nlohmann::json& record);
    // The same for a record of a decoded list, with its choices as the quiz shows them.
    static std::string ofRecord(const QuestionRecord& record);
    // A whole number in words ("twenty-one", "one hundred and five"); past the billions, digit by digit.
    static std::string numberWords(const std::string& digits);
};

} // namespace app
