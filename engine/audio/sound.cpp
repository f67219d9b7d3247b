// Rate conversion for sounds made at one rate and played at another.
#include "engine/audio/sound.h"

#include <cmath>

namespace engine {

std::vector<std::int16_t> resample(const Sound& sound, int sampleRate)
{
    // Empty input has to leave here, as size() - 1 below would wrap round.
    if (sound.sampleRate <= 0 || sampleRate <= 0 || sound.samples.empty())
        return {};
    if (sound.sampleRate == sampleRate)
        return sound.samples;
    const double step = static_cast<double>(sound.sampleRate) / sampleRate;
    // The last output position never passes the last input sample. From 22050 to 44100 the step is
    // 0.5, so 5 samples become 4 / 0.5 + 1 = 9.
    const auto count = static_cast<std::size_t>(std::floor((sound.samples.size() - 1) / step)) + 1;
    std::vector<std::int16_t> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = i * step;
        const auto k = static_cast<std::size_t>(at);
        const double frac = at - static_cast<double>(k);
        const double a = sound.samples[k];
        // The last sample has no right neighbour, so it stands in for its own.
        const double b = k + 1 < sound.samples.size() ? sound.samples[k + 1] : a;
        out.push_back(static_cast<std::int16_t>(std::lround(a + (b - a) * frac)));
    }
    return out;
}

} // namespace engine
