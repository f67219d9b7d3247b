// The exercise's look; its rules are the exercise mode's.
#include "app/screens/scr_exer.h"

#include "app/screens/question_fit.h"

namespace app {

namespace {

QuizScreenLook exerciseLook()
{
    QuizScreenLook look;
    look.background = engine::Color::rgb(164, 222, 113);
    look.choiceTextSize = kExerciseChoiceSize;
    look.rowDistance = 80;
    return look;
}

} // namespace

ScrExer::ScrExer(const ScreenContext& context) : QuizScreen(context, exerciseMode(), exerciseLook()) {}

} // namespace app
