// Seeding, loading and rewriting the question file.
#include "app/bank/question_store.h"

#include "app/utility.h"
#include "engine/storage/storage.h"

namespace app {

// Reads the question file from the documents or the resource directory into a list, and replaces
// the documents copy. Both loads share one decoding step, which gives null and, if asked, the
// reason when there is no list.
void QuestionStore::seed() const
{
    m_utility.setup_FILE(kFileName);
}

std::shared_ptr<const QuestionList> QuestionStore::decode(const std::optional<std::string>& text,
                                                          CopyProblem* problem) const
{
    if (!text) {
        if (problem)
            *problem = { "cannot be read", true };
        return nullptr;
    }
    // These rules let missing or odd fields through, but one overlong text still refuses the whole
    // list. A limit of 1 is enough, as only the first problem is told.
    DecodedList decoded = QuestionFormat::decode(*text, QuestionRules::Quiz, 1);
    if (!decoded.list && problem) {
        problem->why = decoded.problems.empty() ? "not a question list" : decoded.problems.front().describe();
        // Stays false for an array refused over a record or for being empty.
        problem->notAList = !decoded.isList;
    }
    return std::move(decoded.list);
}

std::shared_ptr<const QuestionList> QuestionStore::load(CopyProblem* problem) const
{
    return decode(m_utility.jsonFile(kFileName, engine::Directory::Documents, m_maxFileBytes), problem);
}

std::shared_ptr<const QuestionList> QuestionStore::loadShipped(CopyProblem* problem) const
{
    return decode(m_utility.jsonFile(kFileName, engine::Directory::Resource, m_maxFileBytes), problem);
}

bool QuestionStore::rewrite(const std::string& text) const
{
    return m_storage.replaceFile(engine::Directory::Documents, kFileName, text);
}

void QuestionStore::rewrite(const std::string& text, std::function<void(bool written)> onDone) const
{
    // On failure the callback runs before this returns, and nothing is persisted.
    if (!rewrite(text)) {
        onDone(false);
        return;
    }
    m_storage.persistDocuments(std::move(onDone));
}

} // namespace app
