// The notes of the two answer sounds.
#include "app/audio/answer_sounds.h"

#include "engine/audio/sound_synth.h"

namespace app {

AnswerSounds::AnswerSounds(int sampleRate)
{
    // E5 then A5, the second ringing on: a small "ding-ding" well below full loudness.
    m_right = engine::SoundSynth::render({ { 659.25, 0, 180, 0.22 }, { 880.0, 90, 320, 0.22 } }, sampleRate);
    // D4 falling to B3, softer still: it tells, it does not scold.
    m_wrong = engine::SoundSynth::render({ { 293.66, 0, 170, 0.18 }, { 246.94, 130, 280, 0.18 } }, sampleRate);
}

} // namespace app
