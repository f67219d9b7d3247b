// What an app gives the engine: its display configuration and its start-up.
#pragma once

#include "engine/display/geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // The fonts (as texts name them) the first screen shows on a platform ("Android" or "iOS"): where
    // fonts come over the network, they are asked for before anything else. May be empty.
    std::function<std::vector<std::string>(const std::string& platform)> firstFonts;
};

} // namespace engine
