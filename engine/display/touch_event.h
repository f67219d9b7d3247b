// What a touch handler and a tap handler are told.
#pragma once

#include "engine/display/geometry.h"

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Claim keeps the touch for this object: later phases come to it alone and nothing beneath sees it.
enum class TouchResult { Pass, Claim };

struct TouchEvent {
    TouchPhase phase { TouchPhase::Began };
    int touchId { 0 };
    Point position;  // Content coordinates.
    Point start;     // Where this touch came down.
    DisplayObject* target { nullptr };
    // True when the object holds this touch's focus (it claimed the touch when it began).
    bool focused { false };
};

struct TapEvent {
    Point position;
    DisplayObject* target { nullptr };
};

} // namespace engine
