// Audio that plays nothing and keeps a record: what was asked to be spoken, stops and sounds. Headless
// play and the tests use it; speech counts as under way for as long as it would take to say on the clock,
// and its position moves through the text at that pace, as a synthesiser's word events would.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/clock.h"

#include <string>
#include <vector>

namespace engine {

class RecordingAudio final : public Audio {
public:
    // About espeak's usual pace of 175 words a minute.
    static constexpr Milliseconds kMsPerCharacter = 60;

    struct PlayedSound {
        Milliseconds at { 0 };
        Milliseconds duration { 0 };
        bool ducked { false };  // It came while speech was under way.
    };

    explicit RecordingAudio(const Clock& clock) : m_clock(clock) {}
    // The factory of a launch with this audio; `made`, when given, is told the audio it makes.
    static AudioFactory factory(RecordingAudio** made = nullptr);

    void speak(const std::string& text) override;
    void stopSpeech() override;
    bool isSpeaking() const override;
    void play(const Sound& sound) override;
    // The word the clock has reached in the latest text, at kMsPerCharacter a character.
    std::optional<std::size_t> speechPosition() const override;

    // Every text asked to be spoken, oldest first.
    const std::vector<std::string>& spoken() const { return m_spoken; }
    // Stops that silenced speech under way.
    int stops() const { return m_stops; }
    const std::vector<PlayedSound>& sounds() const { return m_sounds; }
    // Whether any text spoken so far contains `part`.
    bool hasSpoken(const std::string& part) const;

private:
    const Clock& m_clock;
    std::vector<std::string> m_spoken;
    std::vector<PlayedSound> m_sounds;
    Milliseconds m_speechStarts { 0 };
    Milliseconds m_speechEnds { 0 };
    int m_stops { 0 };
};

} // namespace engine
