// Additive synthesis of a few enveloped sine notes.
#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rises over the attack, decays gently, and reaches zero at the note's end.
double envelope(double t, double length)
{
    const double attack = std::min(SoundSynth::kAttackMs / 1000, length / 2);
    const double release = std::min(SoundSynth::kReleaseMs / 1000, length / 2);
    double gain = t < attack ? t / attack : std::exp(-3.0 * (t - attack) / length);
    if (t > length - release)
        gain *= std::max(0.0, (length - t) / release);
    return gain;
}

} // namespace

Sound SoundSynth::render(const std::vector<Note>& notes, int sampleRate)
{
    Sound sound;
    sound.sampleRate = sampleRate;
    double endMs = 0;
    for (const Note& n : notes)
        endMs = std::max(endMs, n.startMs + n.lengthMs);
    const auto count = static_cast<std::size_t>(std::ceil(endMs * sampleRate / 1000));
    std::vector<double> mix(count, 0.0);
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(n.startMs * sampleRate / 1000);
        const double length = n.lengthMs / 1000;
        for (std::size_t i = first; i < count; ++i) {
            const double t = static_cast<double>(i - first) / sampleRate;
            if (t >= length)
                break;
            // A faint octave above the fundamental gives the tone a little warmth.
            const double phase = 2 * kPi * n.hertz * t;
            mix[i] += n.level * envelope(t, length) * (0.88 * std::sin(phase) + 0.12 * std::sin(2 * phase));
        }
    }
    sound.samples.reserve(count);
    for (double v : mix)
        sound.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
    return sound;
}

} // namespace engine
