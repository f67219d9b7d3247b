// The values in which the exercise and the test differ; the quiz rules read them and nothing else.
#pragma once

#include <string>

namespace app {

enum class QuizClock { None, Countdown };

struct QuizMode {
    // How results name the mode: "exercise" or "test".
    std::string name;
    // The quiz ends as soon as the advance count exceeds this.
    int questionCount { 0 };
    // "Next" moves on only while the position is below this.
    int maxQueryNo { 0 };
    QuizClock clock { QuizClock::None };
    // Where the countdown starts, in seconds.
    int clockSeconds { 0 };
    // Shown at the end, followed by the number of right answers.
    std::string endMessage;
};

const QuizMode& exerciseMode();
const QuizMode& testMode();

} // namespace app
