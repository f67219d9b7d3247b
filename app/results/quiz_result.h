// One finished quiz as the grown-ups' progress keeps it: what was played, when, how it went and what was missed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct MissedQuestion {
    std::string question;
    // The right letter and the right choice as the quiz showed it, without its letter.
    std::string answer;
    std::string answerText;
    // The letter the pupil tapped.
    std::string chosen;
};

struct QuizResult {
    // "exercise" or "test".
    std::string mode;
    // Wall-clock seconds since 1970 at the quiz's start, and how many seconds it took.
    std::int64_t started { 0 };
    std::int64_t seconds { 0 };
    int right { 0 };
    int wrong { 0 };
    // Distinct questions the pupil saw.
    int shown { 0 };
    std::vector<MissedQuestion> missed;
};

} // namespace app
