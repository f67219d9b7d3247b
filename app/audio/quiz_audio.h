// What a quiz screen says and plays: the speaker button that reads the question on screen aloud, then its
// four choices, and the sound of each answer. Speech stops with the question it reads.
#pragma once

#include "app/audio/answer_sounds.h"
#include "engine/audio/audio.h"
#include "engine/display/display.h"
#include "engine/display/image.h"

#include <string>

namespace app {

enum class AnswerResult { Right, Wrong };

class QuizAudio {
public:
    static constexpr const char* kSpeakerImage = "images/speaker.png";

    // The audio must outlive this object.
    explicit QuizAudio(engine::Audio& audio) : m_audio(audio) {}
    QuizAudio(const QuizAudio&) = delete;
    QuizAudio& operator=(const QuizAudio&) = delete;

    // A square speaker button `size` wide for a screen's view, centred at `centre`; a tap reads the question
    // from its start.
    engine::ImagePtr makeSpeakerButton(const engine::Display& display, engine::Point centre, double size);
    // The speech form of the question now on screen.
    void setQuestion(std::string speech);
    // The question leaves the screen: speech about it stops and the button has nothing to read.
    void clearQuestion();
    // Reads the question aloud from its beginning; nothing when no question is on screen.
    void readQuestion();
    void playAnswer(AnswerResult result);
    const std::string& question() const { return m_question; }

private:
    engine::Audio& m_audio;
    AnswerSounds m_sounds;
    std::string m_question;
};

} // namespace app
