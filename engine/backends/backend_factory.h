// Makes the platform backend, so that nothing outside backends/ needs to know which one it is.
#pragma once

#include "engine/audio/audio.h"
#include "engine/backends/backend.h"

#include <memory>
#include <string>

namespace engine {

enum class Surface {
    Window,     // A desktop window.
    Offscreen,  // A picture in memory, for headless play and screenshots.
    Null,       // Nothing drawn and fixed font metrics, for logic tests.
};

// Throws std::runtime_error when the platform cannot give that surface (no display, for a window).
std::unique_ptr<Backend> createBackend(Surface surface, int width, int height, const std::string& title);

// The platform's speech and sounds: espeak-ng through the SDL audio device on the desktop. Where there
// is no audio device or no voice it stays silent, after one diagnostic.
AudioFactory deviceAudio();

// The folder of the running program, found from the program itself rather than how it was started;
// empty when the platform cannot tell.
std::string programDir();

// The per-user folder where an app keeps its writable files across launches; created when missing.
// Empty when the platform has none.
std::string userDataDir(const std::string& organisation, const std::string& app);

} // namespace engine
