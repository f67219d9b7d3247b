// The names of the reading-aloud modes, as the command line and the page's address give them.
#include "app/audio/read_aloud.h"

namespace app {

std::optional<ReadAloud> readAloudNamed(const std::string& name)
{
    if (name == "auto")
        return ReadAloud::Auto;
    if (name == "tap")
        return ReadAloud::Tap;
    if (name == "off")
        return ReadAloud::Off;
    return std::nullopt;
}

} // namespace app
