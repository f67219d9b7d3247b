// The quiz rules. Everything runs on the event thread, so the state needs no lock.
#include "app/screens/quiz.h"

#include "app/audio/speech_form.h"
#include "engine/core/console.h"
#include "engine/core/event_loop.h"
#include "engine/core/random.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace app {

namespace {

const char* const kChoiceLetters[4] = { "A:", "B:", "C:", "D:" };

} // namespace

Quiz::Quiz(const QuizMode& mode, QuizServices services, QuizView& view)
    : m_mode(mode), m_services(std::move(services)), m_view(view)
{
}

Quiz::~Quiz()
{
    // The timer's callback points at this quiz.
    stopClock();
}

std::shared_ptr<const QuestionList> Quiz::takeQuestions()
{
    std::shared_ptr<const QuestionList> list = m_services.questions ? m_services.questions() : nullptr;
    // A source that yields nothing leaves the quiz an empty list, and so nothing to play.
    return list ? list : std::make_shared<const QuestionList>();
}

void Quiz::prepare()
{
    // The counts and the list stay as the last quiz left them until the next start resets them.
    m_stage = QuizStage::NotStarted;
}

void Quiz::fn_game()
{
    stopClock();
    m_list = takeQuestions();
    // Every quiz begins with nothing answered: the marks live beside the list, never in it.
    m_order.resize(m_list->size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<std::uint32_t>(i);
    m_answered.assign(m_order.size(), 0);
    m_rightCount = 0;
    m_wrongCount = 0;
    m_queryNo = 0;
    m_ttlCount = 0;
    m_furthest = 0;
    m_missed.clear();
    m_startedEpoch = m_services.loop.clock().epochSeconds();
    m_startedAt = m_services.loop.clock().now();
    if (m_mode.clock == QuizClock::Countdown) {
        m_timeLeft = m_mode.clockSeconds;
        m_view.setClockLabel(clockText(m_timeLeft));
    }
    shuffleTable(m_order);
    // Shared, not copied: a download replaces myApp's list and this quiz goes on with its own.
    if (m_services.onStart)
        m_services.onStart(m_list);

    if (m_order.empty()) {
        // Not even the shipped questions could be read: there is nothing to play, and no score to give.
        end();
        return;
    }
    m_stage = QuizStage::Running;
    m_queryNo = 1;
    m_ttlCount = 1;
    showQuestion(m_queryNo);
    logMove();

    if (m_mode.clock == QuizClock::Countdown)
        m_clock = m_services.loop.every(kClockPeriod, m_mode.clockSeconds, [this] { onClockTick(); });
}

void Quiz::shuffleTable(std::vector<std::uint32_t>& order)
{
    // Fisher–Yates from the end, positions from 1 as the draws are: j is drawn from 1 to i and may equal i.
    for (std::int64_t i = static_cast<std::int64_t>(order.size()); i >= 2; --i) {
        const std::int64_t j = m_services.random.between(1, i);
        std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(j - 1)]);
    }
}

void Quiz::showQuestion(int i)
{
    if (i < 1 || static_cast<std::size_t>(i) > m_order.size())
        return;
    m_furthest = std::max(m_furthest, i);
    const QuestionRecord record = question(static_cast<std::size_t>(i - 1));
    QuestionTexts texts;
    texts.question = std::string(record.question());
    for (std::size_t c = 0; c < 4; ++c)
        texts.choices[c] = kChoiceLetters[c] + std::string(record.choice(c));
    texts.spoken = SpeechForm::ofRecord(record);
    m_view.showQuestion(texts);
}

void Quiz::onNavigate(const std::string& id)
{
    if (m_stage == QuizStage::NotStarted)
        return;
    m_view.showMark(QuizMark::None);
    m_view.cleanQuestionGroup();
    if (m_stage == QuizStage::Ended) {
        end();
        return;
    }

    if (id == "P") {
        if (m_queryNo > 1)
            --m_queryNo;
    } else if (id == "N") {
        if (m_queryNo < m_mode.maxQueryNo) {
            ++m_queryNo;
            ++m_ttlCount;
        }
    }
    logMove();

    // A list shorter than the mode's count ends where it runs out, rather than on a question that is not there.
    if (m_ttlCount > m_mode.questionCount || static_cast<std::size_t>(m_queryNo) > m_order.size()) {
        end();
        return;
    }
    showQuestion(m_queryNo);
}

void Quiz::onAnswerTap(const std::string& letter)
{
    engine::Console& console = m_services.console;
    console.print("Object tapped: " + letter);
    if (m_stage != QuizStage::Running)
        return;

    const std::size_t at = static_cast<std::size_t>(m_queryNo - 1);
    if (m_answered[at]) {
        console.print("question answered!");
        return;
    }
    m_answered[at] = 1;

    // Whole text, case and all: only an exact match is right.
    const QuestionRecord record = question(at);
    if (record.answer() == letter) {
        console.print("Right");
        m_view.showMark(QuizMark::Tick);
        ++m_rightCount;
        m_view.setRightCounter(std::to_string(m_rightCount));
        m_view.praiseAnswer();
    } else {
        console.print("Wrong");
        m_view.showMark(QuizMark::Cross);
        ++m_wrongCount;
        m_view.setWrongCounter(std::to_string(m_wrongCount));
        m_view.showCorrectAnswer("Answer：" + std::string(record.answer()));
        MissedQuestion missed;
        missed.question = std::string(record.question());
        missed.answer = std::string(record.answer());
        for (std::size_t c = 0; c < 4; ++c)
            if (missed.answer == std::string(1, static_cast<char>('A' + c)))
                missed.answerText = std::string(record.choice(c));
        missed.chosen = letter;
        m_missed.push_back(std::move(missed));
        const std::string answer(record.answer());
        const bool letter = answer.size() == 1 && answer[0] >= 'A' && answer[0] <= 'D';
        m_view.showRightAnswer(answer, letter ? std::string(record.choice(static_cast<std::size_t>(answer[0] - 'A'))) : "");
    }
}

void Quiz::onClockTick()
{
    // The timer stops itself at 0; the label never shows less.
    if (m_timeLeft > 0)
        --m_timeLeft;
    m_view.setClockLabel(clockText(m_timeLeft));
}

void Quiz::stopClock()
{
    if (!m_clock)
        return;
    m_services.loop.cancel(*m_clock);
    m_clock.reset();
}

bool Quiz::clockRunning() const
{
    return m_clock && m_services.loop.timers().isActive(*m_clock);
}

void Quiz::end()
{
    const bool first = m_stage != QuizStage::Ended;
    m_stage = QuizStage::Ended;
    stopClock();
    if (first && !m_order.empty() && m_services.onResult) {
        QuizResult result;
        result.mode = m_mode.name;
        result.started = m_startedEpoch;
        result.seconds = (m_services.loop.clock().now() - m_startedAt) / 1000;
        result.right = m_rightCount;
        result.wrong = m_wrongCount;
        result.shown = m_furthest;
        result.missed = m_missed;
        m_services.onResult(result);
    }
    if (!m_services.ShowAlert)
        return;
    if (m_order.empty()) {
        m_services.ShowAlert(kNoQuestionsMessage);
        return;
    }
    m_services.ShowAlert(m_mode.endMessage + std::to_string(m_rightCount));
    // Out of the questions asked: a list shorter than the mode's count ends where it runs out.
    const auto asked = std::min<std::size_t>(static_cast<std::size_t>(m_mode.questionCount), m_order.size());
    m_view.showScore(m_rightCount, static_cast<int>(asked));
}

void Quiz::logMove()
{
    m_services.console.print("query_no: " + std::to_string(m_queryNo) + ", ttl_count: "
                             + std::to_string(m_ttlCount) + ", right_count: " + std::to_string(m_rightCount)
                             + ", wrong_count: " + std::to_string(m_wrongCount));
}

std::string Quiz::clockText(int seconds)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

} // namespace app
