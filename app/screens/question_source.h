// Where a quiz gets the list it starts with: the one seam between the quiz rules and the question bank.
#pragma once

#include "app/bank/question_list.h"

#include <functional>
#include <memory>

namespace engine {
class Console;
class Worker;
}

namespace app {

class QuestionStore;

class QuestionSource {
public:
    using OnReady = std::function<void(std::shared_ptr<const QuestionList> list)>;

    virtual ~QuestionSource() = default;
    // A quiz screen begins to appear: reading may begin now, so that the list is ready when the quiz starts.
    virtual void prefetch() {}
    // Hands onReady, on the event thread, the list a quiz starts with, at once or once it is read. The list
    // is shared, read-only, with whoever else holds it. A later call replaces an earlier one still waiting.
    virtual void take(OnReady onReady) = 0;
};

// The working copy of the question file as it stands when the quiz starts; the shipped copy (with a
// console line, and the shuffle's warning when the working copy is no list at all) when the working copy
// is no usable list of records; an empty list (with a console line that says so) when neither is. The
// files are read and decoded on the worker, from the prefetch on, and read again when the working copy is
// rewritten meanwhile; the read's console lines are written as its list is handed over.
std::shared_ptr<QuestionSource> questionsFromStore(const QuestionStore& store, engine::Console& console,
                                                   engine::Worker& worker);

} // namespace app
