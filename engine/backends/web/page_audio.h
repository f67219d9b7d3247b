// The audio of the browser build: short sounds through SDL's Web Audio output. Reading aloud has no
// voice yet: the browser's own speech synthesis (window.speechSynthesis) is to be played from here.
#pragma once

#include "engine/audio/audio.h"

namespace engine {

// Sounds on the page's audio output; speech reports once that it has no voice and stays silent.
AudioFactory pageAudio();

} // namespace engine
