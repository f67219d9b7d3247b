// The two quiz modes as data.
#include "app/screens/quiz_mode.h"

namespace app {

const QuizMode& exerciseMode()
{
    static const QuizMode mode { 15, 99, QuizClock::None, 0, " Exercise Complete！ \n\nCorrect：" };
    return mode;
}

const QuizMode& testMode()
{
    static const QuizMode mode { 14, 16, QuizClock::Countdown, 600, " Test Compeleted！ \n\nCorrect：" };
    return mode;
}

} // namespace app
