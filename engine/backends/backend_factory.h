// Makes the platform backend, so that nothing outside backends/ needs to know which one it is.
#pragma once

#include "engine/audio/audio.h"
#include "engine/backends/backend.h"
#include "engine/core/console.h"

#include <memory>
#include <string>

namespace engine {

enum class Surface { Window, Offscreen };

// Throws std::runtime_error when the platform cannot give that surface (no display, for a window).
std::unique_ptr<Backend> makeBackend(Surface surface, int width, int height, const std::string& title);

// The platform's speech and sounds. Where there is no audio device or no voice it stays silent, after
// one diagnostic on `console`.
std::unique_ptr<Audio> makeAudio(Console& console);

// The per-user folder where an app keeps its writable files across launches; created when missing.
// Empty when the platform has none.
std::string userDataDir(const std::string& organisation, const std::string& app);

} // namespace engine
