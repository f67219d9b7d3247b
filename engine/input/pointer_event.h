// A finger (or the mouse) as the backend reports it, before it reaches any display object.
#pragma once

#include "engine/display/geometry.h"
#include "engine/display/touch_event.h"

namespace engine {

struct PointerEvent {
    TouchPhase phase { TouchPhase::Began };
    int touchId { 0 };
    Point position;  // Device pixels from the backend; content units once the runtime has converted them.
};

} // namespace engine
