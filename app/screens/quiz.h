// The rules of one quiz, shared by the exercise and the test: start, shuffle, moving, scoring, the end
// and the test's countdown. The screen hands it taps and releases and draws what it asks through QuizView.
#pragma once

#include "app/screens/quiz_mode.h"
#include "app/screens/quiz_services.h"
#include "app/screens/quiz_view.h"
#include "engine/core/timer_queue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app {

enum class QuizStage { NotStarted, Running, Ended };

class Quiz {
public:
    static constexpr engine::Milliseconds kClockPeriod = 1000;

    // The view and the services' references must outlive the quiz; a quiz screen keeps both for the
    // whole run of the app.
    Quiz(const QuizMode& mode, QuizServices services, QuizView& view);
    ~Quiz();
    Quiz(const Quiz&) = delete;
    Quiz& operator=(const Quiz&) = delete;

    // The screen has been built anew and is still appearing: taps and presses do nothing until fn_game.
    void prepare();
    // Starts a quiz: takes and shuffles the source's list, resets the counts, shows question 1, starts the clock.
    void fn_game();
    // Shuffles a list in place (Fisher–Yates from the end); anything else is refused with a warning and false.
    bool shuffleTable(nlohmann::json& table);
    // Draws record `i` (from 1) of the quiz's list; nothing for a position without a record.
    void showQuestion(int i);
    // "P" moves back, "N" moves on; the press of "N" that goes past the last question ends the quiz.
    void onNavigate(const std::string& id);
    // Scores the question on screen once, for the tapped box's letter "A" to "D".
    void onAnswerTap(const std::string& letter);
    // One second of the test's countdown.
    void onClockTick();
    // Stops the test's clock; nothing when it is not running.
    void stopClock();

    const QuizMode& mode() const { return m_mode; }
    QuizStage stage() const { return m_stage; }
    int queryNo() const { return m_queryNo; }
    int ttlCount() const { return m_ttlCount; }
    int rightCount() const { return m_rightCount; }
    int wrongCount() const { return m_wrongCount; }
    int timeLeft() const { return m_timeLeft; }
    // False once stopped, and once the countdown has run its course.
    bool clockRunning() const;
    // The quiz's own list, in shuffled order, with its answered marks.
    const QuestionList& questions() const { return m_questions; }

    // What a quiz says instead of a score when not one question could be read.
    static constexpr const char* kNoQuestionsMessage = "No questions to show yet.";

    // The countdown label for a number of seconds: "%02d:%02d".
    static std::string clockText(int seconds);
    // A choice or field as the screen shows it: texts as they are, numbers as the JSON encoder writes them
    // (3, 0.5), nothing as "".
    static std::string fieldText(const nlohmann::json& record, const char* field);

private:
    QuestionList takeQuestions();
    void end();
    void logMove();

    const QuizMode& m_mode;
    QuizServices m_services;
    QuizView& m_view;
    QuestionList m_questions = QuestionList::array();
    QuizStage m_stage { QuizStage::NotStarted };
    int m_queryNo { 0 };
    int m_ttlCount { 0 };
    int m_rightCount { 0 };
    int m_wrongCount { 0 };
    int m_timeLeft { 0 };
    std::optional<engine::TimerId> m_clock;
};

} // namespace app
