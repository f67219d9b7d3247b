// The question file as the quiz's source of questions.
#include "app/screens/question_source.h"

#include "app/bank/question_store.h"
#include "engine/core/console.h"

#include <string>

namespace app {

QuestionSource questionsFromStore(const QuestionStore& store, engine::Console& console)
{
    return [&store, &console]() -> std::shared_ptr<const QuestionList> {
        std::string why;
        std::shared_ptr<const QuestionList> list = store.load(&why);
        if (!list) {
            // Seeding normally prevents this; the pupil still gets the questions that came with the app.
            console.diagnostic("quiz: the working copy " + why);
            list = store.loadShipped(&why);
            if (list) {
                console.print("question file unusable, using the shipped questions");
            } else {
                // The quiz then says there is nothing to show, and gives no score.
                console.diagnostic("quiz: the shipped copy " + why);
                console.print("question file unusable, and the shipped questions too: no questions to play");
            }
        }
        return list ? list : std::make_shared<const QuestionList>();
    };
}

} // namespace app
