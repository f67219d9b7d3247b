// The names of the keys, as SDL and the headless scripts spell them.
#include "engine/input/key_event.h"

#include <array>
#include <utility>

namespace engine {

namespace {

const std::array<std::pair<Key, const char*>, 8> kNames = { {
    { Key::Tab, "Tab" },
    { Key::Left, "Left" },
    { Key::Right, "Right" },
    { Key::Up, "Up" },
    { Key::Down, "Down" },
    { Key::Return, "Return" },
    { Key::Space, "space" },
    { Key::Escape, "Escape" },
} };

} // namespace

std::optional<Key> keyNamed(const std::string& name)
{
    for (const auto& entry : kNames)
        if (name == entry.second)
            return entry.first;
    return std::nullopt;
}

const char* keyName(Key key)
{
    for (const auto& entry : kNames)
        if (entry.first == key)
            return entry.second;
    return "";
}

} // namespace engine
