// Where a quiz gets the list it starts with: the one seam between the quiz rules and the question bank.
#pragma once

#include "app/bank/question_list.h"

#include <functional>
#include <memory>

namespace engine {
class Console;
}

namespace app {

class QuestionStore;

// Yields the list a quiz starts with, never empty when there is anything to play; asked afresh at every
// quiz start. The list is shared, read-only, with whoever else holds it.
using QuestionSource = std::function<std::shared_ptr<const QuestionList>()>;

// The working copy of the question file; the shipped copy (with a console line, and the shuffle's warning
// when the working copy is no list at all) when the working copy is no usable list of records; an empty
// list (with a console line that says so) when neither is.
QuestionSource questionsFromStore(const QuestionStore& store, engine::Console& console);

} // namespace app
