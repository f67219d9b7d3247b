// What a quiz says to a pupil who cannot read yet: a praise after a right answer, the right answer after
// a wrong one, and the score at the end.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace app {

class FeedbackSpeech {
public:
    // Said in turn, from the first, after each right answer; a fixed turn, so the random generator's
    // draws stay the shuffle's and the interstitial chance's.
    static constexpr std::array<const char*, 4> kPraises { "Well done!", "Great job!", "That's right!", "Super!" };

    // The next praise in turn, round and round.
    std::string nextPraise();
    // Back to the first praise, at the start of a quiz.
    void restart() { m_turn = 0; }

    // "The answer is C: nine." for the record's answer and its choice as written; a value that is not a
    // letter "A" to "D" is said as it stands, with no choice, and an empty one gives nothing to say.
    static std::string rightAnswer(const std::string& answer, const std::string& choice);
    // "You got 9 right out of 15."
    static std::string score(int right, int questionCount);

private:
    std::size_t m_turn { 0 };
};

} // namespace app
