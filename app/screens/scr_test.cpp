// The test's look; its rules are the test mode's.
#include "app/screens/scr_test.h"

#include "app/screens/question_fit.h"

namespace app {

namespace {

QuizScreenLook testLook()
{
    QuizScreenLook look;
    look.background = engine::Color::rgb(247, 236, 78);
    // Smaller choice texts and closer rows than the exercise's.
    look.choiceTextSize = kTestChoiceSize;
    look.rowDistance = 60;
    return look;
}

} // namespace

ScrTest::ScrTest(const ScreenContext& context) : QuizScreen(context, testMode(), testLook()) {}

} // namespace app
