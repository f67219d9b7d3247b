// A short sound as mono 16-bit samples at its own rate, ready for any audio backend to play.
#pragma once

#include "engine/core/clock.h"

#include <cstdint>
#include <vector>

namespace engine {

struct Sound {
    int sampleRate { 22050 };
    std::vector<std::int16_t> samples;

    Milliseconds duration() const
    {
        return sampleRate > 0 ? static_cast<Milliseconds>(samples.size()) * 1000 / sampleRate : 0;
    }
    bool empty() const { return samples.empty(); }
};

// The same sound at another rate, by linear interpolation: enough for soft chimes and speech.
std::vector<std::int16_t> resample(const Sound& sound, int sampleRate);

} // namespace engine
