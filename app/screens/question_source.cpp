// The question file as the quiz's source of questions.
#include "app/screens/question_source.h"

#include "app/bank/question_store.h"
#include "engine/core/console.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace app {

bool isQuestionList(const QuestionList& list)
{
    return list.is_array() && !list.empty()
           && std::all_of(list.begin(), list.end(), [](const nlohmann::json& r) { return r.is_object(); });
}

QuestionSource questionsFromStore(const QuestionStore& store, engine::Console& console)
{
    return [&store, &console]() -> QuestionList {
        std::optional<nlohmann::json> list = store.load();
        if (!list || !isQuestionList(*list)) {
            // Seeding normally prevents this; the pupil still gets the questions that came with the app.
            console.print("question file unusable, using the shipped questions");
            list = store.loadShipped();
        }
        if (!list || !isQuestionList(*list))
            return QuestionList::array();
        return std::move(*list);
    };
}

} // namespace app
