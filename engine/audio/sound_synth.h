// Sounds made in code from a few notes: sine tones with a soft attack and a decay, so that a chime
// needs no recorded file.
#pragma once

#include "engine/audio/sound.h"

#include <vector>

namespace engine {

struct Note {
    double hertz { 440 };
    double startMs { 0 };
    double lengthMs { 200 };
    double level { 0.3 };  // Peak, as a share of full scale.
};

class SoundSynth {
public:
    static constexpr double kAttackMs = 8;
    // The last stretch of every note falls to silence, so it never ends in a click.
    static constexpr double kReleaseMs = 12;

    // The notes mixed into one sound, as long as the last note's end.
    static Sound render(const std::vector<Note>& notes, int sampleRate = 22050);
};

} // namespace engine
