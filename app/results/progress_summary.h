// What the progress screen draws from the kept results: the latest quizzes and the questions missed most often.
#pragma once

#include "app/results/quiz_result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace app {

struct MissedOften {
    std::string question;
    std::string answer;
    std::string answerText;
    int times { 0 };
};

// The latest `count` results, oldest first.
std::vector<QuizResult> latestResults(const std::vector<QuizResult>& results, std::size_t count);
// Right answers as a share of the questions the quiz showed, 0 to 1; 0 when it showed none.
double rightShare(const QuizResult& result);
// The questions missed most often over all results, most first; of two missed as often, the one missed
// last comes first. At most `count`.
std::vector<MissedOften> mostMissed(const std::vector<QuizResult>& results, std::size_t count);

} // namespace app
