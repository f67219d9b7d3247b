// The question file as the quiz's source of questions.
#include "app/screens/question_source.h"

#include "app/bank/question_store.h"
#include "engine/core/console.h"

namespace app {

QuestionSource questionsFromStore(const QuestionStore& store, engine::Console& console)
{
    return [&store, &console]() -> std::shared_ptr<const QuestionList> {
        CopyProblem problem;
        std::shared_ptr<const QuestionList> list = store.load(&problem);
        if (!list) {
            // Seeding normally prevents this; the pupil still gets the questions that came with the app.
            // The shuffle takes only a list, and says so of anything else before the shipped list stands in.
            if (problem.notAList)
                console.print("WARNING: shuffleTable() function expects a table");
            console.diagnostic("quiz: the working copy " + problem.why);
            CopyProblem shippedProblem;
            list = store.loadShipped(&shippedProblem);
            if (list) {
                console.print("question file unusable, using the shipped questions");
            } else {
                // The quiz then says there is nothing to show, and gives no score.
                console.diagnostic("quiz: the shipped copy " + shippedProblem.why);
                console.print("question file unusable, and the shipped questions too: no questions to play");
            }
        }
        return list ? list : std::make_shared<const QuestionList>();
    };
}

} // namespace app
