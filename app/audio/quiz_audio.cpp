// The speaker button and the answer sounds of a quiz screen.
#include "app/audio/quiz_audio.h"

namespace app {

engine::ImagePtr QuizAudio::makeSpeakerButton(const engine::Display& display, engine::Point centre, double size)
{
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

void QuizAudio::setQuestion(std::string speech)
{
    m_audio.stopSpeech();
    m_question = std::move(speech);
}

void QuizAudio::clearQuestion()
{
    m_audio.stopSpeech();
    m_question.clear();
}

void QuizAudio::readQuestion()
{
    if (!m_question.empty())
        m_audio.speak(m_question);
}

void QuizAudio::playAnswer(AnswerResult result)
{
    m_audio.play(result == AnswerResult::Right ? m_sounds.right() : m_sounds.wrong());
}

} // namespace app
