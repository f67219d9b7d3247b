// What a build or the command line decides about a launch, before start-up runs.
#pragma once

#include <string>

namespace app {

// The question server the build names (scheme and host).
std::string defaultServerUrl();

struct Settings {
    // Base address of the question server; the download adds its own path and query.
    std::string serverUrl = defaultServerUrl();
};

} // namespace app
