// Makes the platform backend, so that nothing outside backends/ needs to know which one it is.
#pragma once

#include "engine/backends/backend.h"

#include <memory>
#include <string>

namespace engine {

// Page: a browser page's canvas at the screen's own size, which the page scales to its window.
enum class Surface { Window, Offscreen, Page };

// Throws std::runtime_error when the platform cannot give that surface (no display, for a window).
std::unique_ptr<Backend> makeBackend(Surface surface, int width, int height, const std::string& title);

// The per-user folder where an app keeps its writable files across launches; created when missing.
// Empty when the platform has none.
std::string userDataDir(const std::string& organisation, const std::string& app);

} // namespace engine
