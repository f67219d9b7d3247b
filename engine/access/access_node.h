// One entry of the accessibility tree: what a screen reader is told about one shown object.
#pragma once

#include "engine/display/display_object.h"
#include "engine/display/geometry.h"

#include <cstdint>
#include <string>

namespace engine {

struct AccessNode {
    // The object's serial: the same object keeps its node, and a mirror its element, from one tree to the next.
    std::uint64_t key { 0 };
    AccessRole role { AccessRole::None };
    std::string name;
    // The object's box in content units.
    Bounds bounds;
    // The index of the dialog that holds the node, -1 for one at the top.
    int parent { -1 };

    // Pressing it does something: a button.
    bool pressable() const { return role == AccessRole::Button; }
    bool operator==(const AccessNode& o) const
    {
        return key == o.key && role == o.role && name == o.name && parent == o.parent && bounds.x == o.bounds.x
               && bounds.y == o.bounds.y && bounds.width == o.bounds.width && bounds.height == o.bounds.height;
    }
    bool operator!=(const AccessNode& o) const { return !(*this == o); }
};

// "button", "text", "heading", "status", "dialog", "timer", "image" or "none".
const char* accessRoleName(AccessRole role);

} // namespace engine
