// What an app gives the engine: its display configuration and its start-up.
#pragma once

#include "engine/display/geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Device;
class Runtime;

// A launched app; destroying it ends the app.
class AppInstance {
public:
    virtual ~AppInstance() = default;
};

struct AppDefinition {
    std::string title;    // The window's title and the app's name as the platform reports it.
    std::string version;  // As the platform reports it.
    std::string program;  // The program's name, put before the engine's diagnostics on standard error.
    // Chooses the content area for a device, before any other code of the app runs.
    std::function<Size(const Device& device)> configure;
    // Runs the app's start-up on a runtime and returns the running app.
    std::function<std::unique_ptr<AppInstance>(Runtime& runtime)> launch;
};

} // namespace engine
