// The silent audio of headless play.
#include "engine/audio/recording_audio.h"

#include <algorithm>

namespace engine {

void RecordingAudio::speak(const std::string& text)
{
    m_spoken.push_back(text);
    m_speechStarts = m_clock.now();
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    // A new text simply replaces the old end time, so cutting off earlier speech this way does not
    // count as a stop.
    m_speechEnds = m_clock.now() + kMsPerCharacter * static_cast<Milliseconds>(characters);
}

void RecordingAudio::stopSpeech()
{
    if (!isSpeaking())
        return;
    ++m_stops;
    // isSpeaking compares strictly, so an end equal to the present already means silence.
    m_speechEnds = m_clock.now();
}

bool RecordingAudio::isSpeaking() const
{
    return m_clock.now() < m_speechEnds;
}

std::optional<std::size_t> RecordingAudio::speechPosition() const
{
    if (!isSpeaking() || m_spoken.empty())
        return std::nullopt;
    // The character said now, at the recorded pace, then back to the start of its word.
    const std::string& text = m_spoken.back();
    auto said = static_cast<std::size_t>((m_clock.now() - m_speechStarts) / kMsPerCharacter);
    std::size_t at = 0;
    // Counts down one per character but stops on a byte index, stepping over continuation bytes so
    // that it lands on a character's first byte.
    for (; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            continue;
        if (said == 0)
            break;
        --said;
    }
    // A space belongs to the word before it. In "the cat", 300 ms is 5 characters, at the "a", and
    // goes back to byte 4; 180 ms is the space itself and goes back to 0.
    while (at > 0 && text[at - 1] != ' ')
        --at;
    return at;
}

void RecordingAudio::play(const Sound& sound)
{
    m_sounds.push_back({ m_clock.now(), sound.duration(), isSpeaking() });
}

AudioFactory RecordingAudio::factory(RecordingAudio** made)
{
    return [made](const Clock& clock, Console&) {
        auto audio = std::make_unique<RecordingAudio>(clock);
        // The pointer does not own the audio: it is good only while the holder of the returned
        // object keeps it.
        if (made)
            *made = audio.get();
        return audio;
    };
}

bool RecordingAudio::hasSpoken(const std::string& part) const
{
    return std::any_of(m_spoken.begin(), m_spoken.end(),
                       [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

} // namespace engine
