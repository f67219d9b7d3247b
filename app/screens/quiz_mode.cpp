// The two quiz modes as data.
#include "app/screens/quiz_mode.h"

namespace app {

namespace {

QuizMode exercise()
{
    QuizMode mode;
    mode.name = "exercise";
    // The advance count starts at 1 and "P" never lowers it, so the fifteenth "N" makes 16 and
    // ends the quiz.
    mode.questionCount = 15;
    mode.maxQueryNo = 99;
    mode.clock = QuizClock::None;
    mode.endMessage = " Exercise Complete！ \n\nCorrect：";
    return mode;
}

QuizMode test()
{
    QuizMode mode;
    mode.name = "test";
    mode.questionCount = 14;
    mode.maxQueryNo = 16;
    mode.clock = QuizClock::Countdown;
    // Starts the label at "10:00"; reaching 0 stops the clock, not the quiz.
    mode.clockSeconds = 600;
    mode.endMessage = " Test Compeleted！ \n\nCorrect：";
    return mode;
}

} // namespace

const QuizMode& exerciseMode()
{
    // Static because Quiz keeps a reference to its mode.
    static const QuizMode mode = exercise();
    return mode;
}

const QuizMode& testMode()
{
    static const QuizMode mode = test();
    return mode;
}

} // namespace app
