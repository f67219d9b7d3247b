// What the quiz rules ask of the screen that shows them; each quiz screen implements it.
#pragma once

#include <array>
#include <string>

namespace app {

enum class QuizMark { None, Tick, Cross };

// The texts of one question, ready to draw: the question and the four choice lines "A:…" to "D:…", and
// all of it as it is read aloud.
struct QuestionTexts {
    std::string question;
    std::array<std::string, 4> choices;
    std::string spoken;
};

class QuizView {
public:
    virtual ~QuizView() = default;
    // Creates the question's texts in the question group.
    virtual void showQuestion(const QuestionTexts& texts) = 0;
    // Empties the question group: the question's texts and any correct-answer line go.
    virtual void cleanQuestionGroup() = 0;
    // Shows the large tick or the large cross and hides the other, or hides both.
    virtual void showMark(QuizMark mark) = 0;
    virtual void setRightCounter(const std::string& text) = 0;
    virtual void setWrongCounter(const std::string& text) = 0;
    // Creates the line "Answer：…" in red in the question group.
    virtual void showCorrectAnswer(const std::string& line) = 0;
    // The test's countdown label; the exercise has none and may ignore it.
    virtual void setClockLabel(const std::string& text) = 0;

    // Feedback for a pupil who cannot read yet, beside the marks and the written lines; a view may ignore it.
    // A right answer has just been scored.
    virtual void praiseAnswer() {}
    // A wrong answer has just been scored: the record's `answer` and the text of the choice it names
    // (empty when it names none). Shown until the question group is emptied.
    virtual void showRightAnswer(const std::string& answer, const std::string& choice)
    {
        static_cast<void>(answer);
        static_cast<void>(choice);
    }
    // The end message has just been shown: `right` answers right of the `questionCount` the quiz asked.
    virtual void showScore(int right, int questionCount)
    {
        static_cast<void>(right);
        static_cast<void>(questionCount);
    }
};

} // namespace app
