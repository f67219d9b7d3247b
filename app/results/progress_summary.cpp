// Counting over the kept results; nothing here draws.
#include "app/results/progress_summary.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace app {

std::vector<QuizResult> latestResults(const std::vector<QuizResult>& results, std::size_t count)
{
    const std::size_t from = results.size() > count ? results.size() - count : 0;
    return { results.begin() + static_cast<std::ptrdiff_t>(from), results.end() };
}

double rightShare(const QuizResult& result)
{
    // A file written by hand may say less was shown than was answered.
    const int shown = std::max(result.shown, result.right + result.wrong);
    if (shown <= 0 || result.right <= 0)
        return 0;
    return std::min(1.0, static_cast<double>(result.right) / shown);
}

std::vector<MissedOften> mostMissed(const std::vector<QuizResult>& results, std::size_t count)
{
    struct Tally {
        MissedOften missed;
        std::size_t last { 0 };
    };
    // One question is the same text with the same right answer, wherever it was missed.
    std::map<std::tuple<std::string, std::string, std::string>, Tally> tallies;
    std::size_t order = 0;
    for (const QuizResult& r : results) {
        for (const MissedQuestion& m : r.missed) {
            Tally& t = tallies[{ m.question, m.answer, m.answerText }];
            t.missed.question = m.question;
            t.missed.answer = m.answer;
            t.missed.answerText = m.answerText;
            ++t.missed.times;
            t.last = ++order;
        }
    }
    std::vector<Tally> sorted;
    sorted.reserve(tallies.size());
    for (auto& entry : tallies)
        sorted.push_back(std::move(entry.second));
    std::sort(sorted.begin(), sorted.end(), [](const Tally& a, const Tally& b) {
        return a.missed.times != b.missed.times ? a.missed.times > b.missed.times : a.last > b.last;
    });
    std::vector<MissedOften> out;
    for (std::size_t i = 0; i < sorted.size() && i < count; ++i)
        out.push_back(std::move(sorted[i].missed));
    return out;
}

} // namespace app
