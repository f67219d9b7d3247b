// The audio of the browser build: short sounds played by the browser's Web Audio, and reading aloud by the
// browser's own speech synthesis (window.speechSynthesis), under which the sounds are ducked as under
// speech on the desktop.
// Supports: one utterance at a time, an English voice when the browser lists one. Lacks: a voice of our
// own where the browser has none (then it stays silent after one diagnostic), rate and pitch.
#pragma once

#include "engine/audio/audio.h"

namespace engine {

AudioFactory pageAudio();

} // namespace engine
