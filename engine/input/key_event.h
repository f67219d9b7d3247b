// A key as the backend reports it: the few keys that move and press the focus, whatever the platform calls them.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class Key { Tab, Left, Right, Up, Down, Return, Space, Escape };

enum class KeyPhase { Pressed, Released };

struct KeyEvent {
    Key key { Key::Tab };
    KeyPhase phase { KeyPhase::Pressed };
    bool shift { false };  // Held with Shift: Tab goes back.
};

// The key for a name as scripts write it ("Tab", "Left", "Right", "Up", "Down", "Return", "space", "Escape").
std::optional<Key> keyNamed(const std::string& name);
const char* keyName(Key key);

} // namespace engine
