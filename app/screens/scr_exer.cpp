// The exercise's look; its rules are the exercise mode's.
#include "app/screens/scr_exer.h"

#include "app/screens/question_fit.h"
#include "app/screens/quiz_screen.h"

namespace app::ScrExer {

std::unique_ptr<engine::Screen> make(Main& main)
{
    static const QuizScreenLook look { engine::Color::rgb(164, 222, 113), false, kExerciseChoiceSize, 80 };
    return std::make_unique<QuizScreen>(main, exerciseMode(), look);
}

} // namespace app::ScrExer
