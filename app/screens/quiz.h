// The rules of one quiz, shared by the exercise and the test: start, shuffle, moving, scoring, the end
// and the test's countdown. The screen hands it taps and releases and draws what it asks through QuizView.
#pragma once

#include "app/results/quiz_result.h"
#include "app/screens/quiz_mode.h"
#include "app/screens/quiz_services.h"
#include "app/screens/quiz_view.h"
#include "app/bank/question_list.h"
#include "engine/core/timer_queue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Shuffles the quiz's own order of its list's records in place (Fisher–Yates from the end).
    void shuffleTable(std::vector<std::uint32_t>& order);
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
    // The list the quiz decoded at its start, shared with myApp until a download replaces that.
    const std::shared_ptr<const QuestionList>& list() const { return m_list; }
    // How many questions the quiz's list holds.
    std::size_t questionCount() const { return m_order.size(); }
    // Question `i` (from 0) in the quiz's shuffled order, and whether it has been answered.
    QuestionRecord question(std::size_t i) const { return (*m_list)[m_order[i]]; }
    bool isAnswered(std::size_t i) const { return m_answered[i] != 0; }

    // What a quiz says instead of a score when not one question could be read.
    static constexpr const char* kNoQuestionsMessage = "No questions to show yet.";

    // The countdown label for a number of seconds: "%02d:%02d".
    static std::string clockText(int seconds);

private:
    std::shared_ptr<const QuestionList> takeQuestions();
    void end();
    void logMove();

    const QuizMode& m_mode;
    QuizServices m_services;
    QuizView& m_view;
    std::shared_ptr<const QuestionList> m_list { std::make_shared<const QuestionList>() };
    // Positions in m_list in the order the quiz shows them, and the answered mark of each.
    std::vector<std::uint32_t> m_order;
    std::vector<char> m_answered;
    QuizStage m_stage { QuizStage::NotStarted };
    int m_queryNo { 0 };
    int m_ttlCount { 0 };
    int m_rightCount { 0 };
    int m_wrongCount { 0 };
    int m_timeLeft { 0 };
    std::optional<engine::TimerId> m_clock;
    // What the quiz's result needs: when it started, how far it went and what was missed.
    std::int64_t m_startedEpoch { 0 };
    engine::Milliseconds m_startedAt { 0 };
    int m_furthest { 0 };
    std::vector<MissedQuestion> m_missed;
};

} // namespace app
