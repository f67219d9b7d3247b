// The speaker button, the answer sounds and what a quiz screen says.
#include "app/audio/quiz_audio.h"

namespace app {

QuizAudio::QuizAudio(engine::Audio& audio, engine::EventLoop& loop, ReadAloud mode)
    : m_audio(audio), m_loop(loop), m_mode(mode)
{
    m_choiceStarts.fill(std::string::npos);
}

QuizAudio::~QuizAudio()
{
    // The timers' callbacks point at this object.
    if (m_follow)
        m_loop.cancel(*m_follow);
    cancelPending();
}

engine::ImagePtr QuizAudio::makeSpeakerButton(const engine::Display& display, engine::Point centre, double size)
{
    if (m_mode == ReadAloud::Off)
        return nullptr;
    auto button = display.newImage(kSpeakerImage, size, size);
    button->setPosition(centre.x, centre.y);
    button->setId("speaker");
    button->setAccessName("Read aloud");
    // Keys reach it as they reach the boxes: a pupil on a keyboard or a switch can have the question read too.
    button->setKeyRole(engine::KeyRole::Focusable);
    button->addTapListener([this](const engine::TapEvent&) {
        readQuestion();
        return true;
    });
    return button;
}

void QuizAudio::startQuiz()
{
    m_feedback.restart();
    if (m_mode != ReadAloud::Off)
        m_audio.prepare();
}

void QuizAudio::setQuestion(std::string speech)
{
    cancelPending();
    m_audio.stopSpeech();
    stopFollowing();
    m_question = std::move(speech);
    // The last of each: a question's own words may hold "A: " too, the choices come at its end.
    static const char* const kMarks[4] = { "A: ", "B: ", "C: ", "D: " };
    std::size_t from = std::string::npos;
    for (int i = 3; i >= 0; --i) {
        const std::size_t at = m_question.rfind(kMarks[i], from);
        m_choiceStarts[static_cast<std::size_t>(i)] = at;
        if (at != std::string::npos)
            from = at == 0 ? 0 : at - 1;
    }
    if (m_mode == ReadAloud::Auto)
        readQuestion();
}

void QuizAudio::clearQuestion()
{
    cancelPending();
    m_audio.stopSpeech();
    stopFollowing();
    m_question.clear();
    m_choiceStarts.fill(std::string::npos);
}

void QuizAudio::readQuestion()
{
    if (m_question.empty() || m_mode == ReadAloud::Off)
        return;
    cancelPending();
    m_audio.speak(m_question);
    stopFollowing();
    m_followedFor = 0;
    m_heardSpeaking = false;
    m_follow = m_loop.every(kFollowPeriod, 0, [this] { follow(); });
    follow();
}

void QuizAudio::playAnswer(AnswerResult result)
{
    m_audio.play(result == AnswerResult::Right ? m_sounds.right() : m_sounds.wrong());
}

void QuizAudio::praise()
{
    sayAfter(m_sounds.right(), m_feedback.nextPraise());
}

void QuizAudio::sayRightAnswer(const std::string& answer, const std::string& choice)
{
    sayAfter(m_sounds.wrong(), FeedbackSpeech::rightAnswer(answer, choice));
}

void QuizAudio::sayAfter(const engine::Sound& sound, std::string text)
{
    cancelPending();
    if (m_mode == ReadAloud::Off || text.empty())
        return;
    m_pending = m_loop.after(sound.duration(), [this, text = std::move(text)] {
        m_pending.reset();
        say(text);
    });
}

void QuizAudio::cancelPending()
{
    if (!m_pending)
        return;
    m_loop.cancel(*m_pending);
    m_pending.reset();
}

void QuizAudio::sayScore(int right, int questionCount)
{
    say(FeedbackSpeech::score(right, questionCount));
}

void QuizAudio::say(const std::string& text)
{
    if (m_mode == ReadAloud::Off || text.empty())
        return;
    // The feedback cuts off the reading, and its light with it.
    cancelPending();
    stopFollowing();
    m_audio.speak(text);
}

void QuizAudio::follow()
{
    const std::optional<std::size_t> at = m_audio.speechPosition();
    const bool speaking = m_audio.isSpeaking();
    m_heardSpeaking = m_heardSpeaking || speaking;
    m_followedFor += kFollowPeriod;
    // A browser's synthesiser starts a moment after it is asked, or, lacking a voice, never.
    if (!at && !speaking && (m_heardSpeaking || m_followedFor > kStartLimit)) {
        // The reading ended: nothing more to follow.
        stopFollowing();
        return;
    }
    std::optional<int> choice;
    for (int i = 0; i < 4; ++i) {
        const std::size_t start = m_choiceStarts[static_cast<std::size_t>(i)];
        if (at && start != std::string::npos && *at >= start)
            choice = i;
    }
    if (choice != m_reading) {
        m_reading = choice;
        if (m_onReading)
            m_onReading(choice);
    }
}

void QuizAudio::stopFollowing()
{
    if (m_follow) {
        m_loop.cancel(*m_follow);
        m_follow.reset();
    }
    if (m_reading) {
        m_reading.reset();
        if (m_onReading)
            m_onReading(std::nullopt);
    }
}

} // namespace app
