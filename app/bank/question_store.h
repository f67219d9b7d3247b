// The question file: its shipped copy in the resources and its working copy in the documents directory.
#pragma once

#include "app/bank/question_format.h"

#include <cstddef>
#include <memory>
#include <functional>
#include <string>

namespace engine {
class Storage;
}

namespace app {

class Utility;

// Why a copy of the question file gave no list.
struct CopyProblem {
    // What is wrong with it, for a diagnostic line.
    std::string why;
    // Missing, unreadable, not JSON or a JSON value other than a list; false for a list of unusable records.
    bool notAList { false };
};

class QuestionStore {
public:
    static constexpr const char* kFileName = "p1maths.json";

    QuestionStore(const Utility& utility, const engine::Storage& storage,
                  std::size_t maxFileBytes = QuestionFormat::kMaxFileBytes)
        : m_utility(utility), m_storage(storage), m_maxFileBytes(maxFileBytes)
    {
    }

    // Makes the working copy from the shipped copy, unless there is one already.
    void seed() const;
    // The working copy as a quiz plays it; nothing when it is missing, unreadable or not a usable list,
    // and then `problem`, when given, says what is wrong with it.
    std::shared_ptr<const QuestionList> load(CopyProblem* problem = nullptr) const;
    // The shipped copy, in the same way.
    std::shared_ptr<const QuestionList> loadShipped(CopyProblem* problem = nullptr) const;
    // Writes the text of an accepted list over the working copy, as it came, so that fields the app does
    // not read are kept with their values; all or nothing, and false leaves the old copy in place.
    bool rewrite(const std::string& text) const;
    // The same, and onDone(written) once the new copy is stored for good, so that nothing reports it
    // before a reload would find it.
    void rewrite(const std::string& text, std::function<void(bool written)> onDone) const;

private:
    std::shared_ptr<const QuestionList> decode(const std::optional<std::string>& text, CopyProblem* problem) const;

    const Utility& m_utility;
    const engine::Storage& m_storage;
    std::size_t m_maxFileBytes;
};

} // namespace app
