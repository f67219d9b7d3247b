// The two tracks of an audio device and their mix.
#include "engine/audio/audio_mix.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

template <typename T>
void dropFront(std::vector<T>& track, std::size_t samples)
{
    track.erase(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(std::min(samples, track.size())));
}

} // namespace

void AudioMix::advance(std::size_t samples)
{
    // Counted before the track is shortened, and capped at the speech left: with 500 speech
    // samples queued, an advance of 800 adds 500, even if a sound runs on.
    m_speechPlayed += std::min(samples, m_speech.size());
    dropFront(m_speech, samples);
    dropFront(m_sounds, samples);
}

void AudioMix::setSpeech(std::vector<std::int16_t> speech)
{
    m_speech = std::move(speech);
    m_speechPlayed = 0;
}

void AudioMix::appendSpeech(const std::int16_t* samples, std::size_t count)
{
    m_speech.insert(m_speech.end(), samples, samples + count);
}

void AudioMix::stopSpeech()
{
    // The fade-out is no longer speech: it joins the sounds, and speech is over at once.
    const auto fade = std::min(m_speech.size(), static_cast<std::size_t>(kStopFadeMs * m_sampleRate / 1000));
    if (m_sounds.size() < fade)
        m_sounds.resize(fade, 0);
    // Index 0 of both tracks is the next sample to play, so the tail lands where the speech would
    // have sounded. The weights stay strictly between 1 and 0: a fade of 3 samples uses 0.75, 0.5
    // and 0.25.
    for (std::size_t i = 0; i < fade; ++i)
        m_sounds[i] += static_cast<std::int32_t>(std::lround(m_speech[i] * (1.0 - static_cast<double>(i + 1) / (fade + 1))));
    m_speech.clear();
}

void AudioMix::addSound(const std::vector<std::int16_t>& sound)
{
    // Grown with silence first, so a longer sound keeps its tail. Overlapping sounds add up in 32
    // bits and are limited only in render.
    if (m_sounds.size() < sound.size())
        m_sounds.resize(sound.size(), 0);
    for (std::size_t i = 0; i < sound.size(); ++i)
        m_sounds[i] += sound[i];
}

std::size_t AudioMix::remaining() const
{
    return std::max(m_speech.size(), m_sounds.size());
}

std::vector<std::int16_t> AudioMix::render() const
{
    std::vector<std::int16_t> out(remaining());
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = 0;
        const bool ours = i < m_speech.size();
        // Decided per sample, so a sound returns to full level where the speech runs out. Speech
        // at 1000 over a sound at 8000 gives 3000.
        const bool underSpeech = ours || m_speechElsewhere;
        if (ours)
            v += m_speech[i];
        if (i < m_sounds.size())
            v += m_sounds[i] * (underSpeech ? kDuckedLevel : 1.0);
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    return out;
}

} // namespace engine
