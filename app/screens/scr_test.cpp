// The test's look; its rules are the test mode's.
#include "app/screens/scr_test.h"

#include "app/screens/question_fit.h"
#include "app/screens/quiz_screen.h"

namespace app::ScrTest {

std::unique_ptr<engine::Screen> make(Main& main)
{
    static const QuizScreenLook look { engine::Color::rgb(247, 236, 78), true, kTestChoiceSize, 60 };
    return std::make_unique<QuizScreen>(main, testMode(), look);
}

} // namespace app::ScrTest
