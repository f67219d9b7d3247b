// Delivers touches to the topmost listening object under the finger, passing them down until one claims,
// keeps a claimed touch with its object (focus), and turns a short, still touch into a tap for the object
// that was under the finger when it came down.
#pragma once

#include "engine/core/clock.h"
#include "engine/input/pointer_event.h"

#include <map>
#include <memory>

namespace engine {

class DisplayObject;
class Stage;

class InputRouter {
public:
    InputRouter(Stage& stage, const Clock& clock) : m_stage(stage), m_clock(clock) {}
    // `event.position` is in content units.
    void handle(const PointerEvent& event);
    // Ends every touch under way: each holder is told its touch was cancelled, and the rest of those
    // touches is ignored (a full-screen layer that has just come over them).
    void cancelAll();

    // A touch that travels further than this between down and up is no tap.
    static constexpr double kTapSlop = 12;
    // Nor is one held longer than this: a finger resting on the screen is not a choice.
    static constexpr Milliseconds kTapMaxDuration = 1000;

private:
    struct Active {
        std::weak_ptr<DisplayObject> focus;
        bool hasFocus { false };
        // Where a tap of this touch may land: the topmost tap listener the touch came down on.
        std::weak_ptr<DisplayObject> tapTarget;
        Point start;
        Milliseconds startTime { 0 };
        bool wandered { false };
        bool cancelled { false };
    };
    void begin(const TouchEvent& event, Active& active);
    void deliverToCandidates(const TouchEvent& base);
    void deliverTap(const Active& active, Point p);

    Stage& m_stage;
    const Clock& m_clock;
    std::map<int, Active> m_touches;
};

} // namespace engine
