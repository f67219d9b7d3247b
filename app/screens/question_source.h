// Where a quiz gets the list it starts with: the one seam between the quiz rules and the question bank.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>

namespace engine {
class Console;
}

namespace app {

class QuestionStore;

// An array of question records, each an object with `question_en`, `answer` and `choicea` to `choiced`.
using QuestionList = nlohmann::json;

// Yields the list a quiz starts with; asked afresh at every quiz start.
using QuestionSource = std::function<QuestionList()>;

// A list a quiz can play: at least one record, and nothing in it that is not a record.
bool isQuestionList(const QuestionList& list);

// The working copy of the question file; the shipped copy (with a console line) when the working copy is
// no list of records; an empty list when neither is.
QuestionSource questionsFromStore(const QuestionStore& store, engine::Console& console);

} // namespace app
