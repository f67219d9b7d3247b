// The build's defaults for a launch.
#include "app/settings.h"

namespace app {

// The build sets NUMBROOK_SERVER_URL (a CMake cache variable of the same name).
std::string defaultServerUrl()
{
    return NUMBROOK_SERVER_URL;
}

} // namespace app
