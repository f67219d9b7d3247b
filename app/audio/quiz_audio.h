// What a quiz screen says and plays: the speaker button that reads the question on screen aloud, then its
// four choices, lighting each choice's box while it is read; the sound of each answer and what is said
// after it; and the score at the end. Speech stops with the question it reads.
#pragma once

#include "app/audio/answer_sounds.h"
#include "app/audio/feedback_speech.h"
#include "app/audio/read_aloud.h"
#include "engine/audio/audio.h"
#include "engine/core/event_loop.h"
#include "engine/display/display.h"
#include "engine/display/image.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace app {

enum class AnswerResult { Right, Wrong };

class QuizAudio {
public:
    static constexpr const char* kSpeakerImage = "images/speaker.png";
    // How often the place of the reading is looked at, for the light on the box being read.
    static constexpr engine::Milliseconds kFollowPeriod = 40;
    // A reading that has not begun to sound this long after it was asked is not followed.
    static constexpr engine::Milliseconds kStartLimit = 5000;

    // The audio and the loop must outlive this object.
    QuizAudio(engine::Audio& audio, engine::EventLoop& loop, ReadAloud mode);
    ~QuizAudio();
    QuizAudio(const QuizAudio&) = delete;
    QuizAudio& operator=(const QuizAudio&) = delete;

    // A square speaker button `size` wide for a screen's view, centred at `centre`; a tap reads the question
    // from its start. None when nothing is read aloud.
    engine::ImagePtr makeSpeakerButton(const engine::Display& display, engine::Point centre, double size);
    // A quiz starts: the device and voice are made ready, and the praises begin again from the first.
    void startQuiz();
    // The speech form of the question now on screen, and where each of its four choices begins in it;
    // read at once when each question is read as it is shown.
    void setQuestion(std::string speech);
    // The question leaves the screen: speech about it stops and the button has nothing to read.
    void clearQuestion();
    // Reads the question aloud from its beginning; nothing when no question is on screen.
    void readQuestion();
    void playAnswer(AnswerResult result);
    // Said after a right answer, once its chime has rung: the next praise in turn.
    void praise();
    // Said after a wrong answer, once its tone has rung: "The answer is C: nine." for the record's answer and
    // its choice as written.
    void sayRightAnswer(const std::string& answer, const std::string& choice);
    // Said with the end message.
    void sayScore(int right, int questionCount);

    const std::string& question() const { return m_question; }
    ReadAloud mode() const { return m_mode; }
    // Told the choice being read (0 to 3), and nothing once the reading is past the choices, ends or stops.
    void setOnReading(std::function<void(std::optional<int> choice)> onReading) { m_onReading = std::move(onReading); }

private:
    void say(const std::string& text);
    // Says `text` once `sound` has rung, so that both are heard; a press, a new question or other words first
    // call it off.
    void sayAfter(const engine::Sound& sound, std::string text);
    void cancelPending();
    void follow();
    void stopFollowing();

    engine::Audio& m_audio;
    engine::EventLoop& m_loop;
    const ReadAloud m_mode;
    AnswerSounds m_sounds;
    FeedbackSpeech m_feedback;
    std::string m_question;
    // Where "A: ", "B: ", "C: " and "D: " begin in the question's speech; npos when not found.
    std::array<std::size_t, 4> m_choiceStarts {};
    std::optional<engine::TimerId> m_follow;
    engine::Milliseconds m_followedFor { 0 };
    bool m_heardSpeaking { false };
    std::optional<engine::TimerId> m_pending;
    std::optional<int> m_reading;
    std::function<void(std::optional<int>)> m_onReading;
};

} // namespace app
