// What an audio device still has to play, kept as two tracks and mixed with speech first: a sound under
// speech is ducked, speech is never cut by a sound. Backends that queue samples rebuild their queue from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class AudioMix {
public:
    // A sound under speech plays at this share of its level.
    static constexpr double kDuckedLevel = 0.25;
    // Speech that is stopped fades out over this long, rather than ending in a click; it counts as
    // stopped from the call on.
    static constexpr double kStopFadeMs = 8;

    explicit AudioMix(int sampleRate) : m_sampleRate(sampleRate) {}

    int sampleRate() const { return m_sampleRate; }
    // The device has played `samples` more of the mix.
    void advance(std::size_t samples);
    // Speech from now on, in place of any under way.
    void setSpeech(std::vector<std::int16_t> speech);
    // More of the speech under way, made while its start plays.
    void appendSpeech(const std::int16_t* samples, std::size_t count);
    // Samples of the speech under way that the device has played.
    std::size_t speechPlayed() const { return m_speechPlayed; }
    void stopSpeech();
    // A sound from now on, over what is already playing.
    void addSound(const std::vector<std::int16_t>& sound);
    bool speaking() const { return !m_speech.empty(); }
    // Samples of speech still to play.
    std::size_t speechLeft() const { return m_speech.size(); }
    // Speech that sounds outside this mix (a browser's own synthesiser) ducks the sounds as this mix's own
    // speech does, for as long as it is said to sound.
    void setSpeechElsewhere(bool speaking) { m_speechElsewhere = speaking; }
    bool speechElsewhere() const { return m_speechElsewhere; }
    // Samples left to play.
    std::size_t remaining() const;
    // Everything left, mixed.
    std::vector<std::int16_t> render() const;

private:
    int m_sampleRate;
    std::vector<std::int16_t> m_speech;
    std::size_t m_speechPlayed { 0 };
    std::vector<std::int32_t> m_sounds;
    bool m_speechElsewhere { false };
};

} // namespace engine
