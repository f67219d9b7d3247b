// One item of a backend's input queue: a finger, a key, or word that the window must be drawn again.
#pragma once

#include "engine/input/key_event.h"
#include "engine/input/pointer_event.h"

namespace engine {

enum class InputKind {
    Pointer,
    Key,
    Exposed,  // The window was resized, uncovered or restored: what it shows must be drawn afresh.
};

struct InputEvent {
    InputKind kind { InputKind::Pointer };
    PointerEvent pointer;
    KeyEvent key;

    static InputEvent of(const PointerEvent& p)
    {
        InputEvent e;
        e.pointer = p;
        return e;
    }
    static InputEvent of(const KeyEvent& k)
    {
        InputEvent e;
        e.kind = InputKind::Key;
        e.key = k;
        return e;
    }
    static InputEvent exposed()
    {
        InputEvent e;
        e.kind = InputKind::Exposed;
        return e;
    }
};

} // namespace engine
