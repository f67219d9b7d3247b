// Delivers touches to the topmost listening object under the finger, passing them down until one claims,
// keeps a claimed touch with its object (focus), and turns a touch that stays near where it came down into a
// tap for the object that was under the finger then, however long it was held.
#pragma once

#include "engine/input/pointer_event.h"

#include <map>
#include <memory>

namespace engine {

class DisplayObject;
class Stage;

class InputRouter {
public:
    explicit InputRouter(Stage& stage) : m_stage(stage) {}
    // `event.position` is in content units.
    void handle(const PointerEvent& event);
    // Ends every touch under way: each holder is told its touch was cancelled, and the rest of those
    // touches is ignored (a full-screen layer that has just come over them).
    void cancelAll();

    // A touch that travels further than this, in content units, between down and up is no tap: about a
    // fingertip, so that a slow, wobbling press of a small child still counts. There is no time limit.
    static constexpr double kTapSlop = 20;

private:
    struct Active {
        std::weak_ptr<DisplayObject> focus;
        bool hasFocus { false };
        // Where a tap of this touch may land: the topmost tap listener the touch came down on.
        std::weak_ptr<DisplayObject> tapTarget;
        Point start;
        bool wandered { false };
        bool cancelled { false };
    };
    void begin(const TouchEvent& event, Active& active);
    void deliverToCandidates(const TouchEvent& base);
    void deliverTap(const Active& active, Point p);

    Stage& m_stage;
    std::map<int, Active> m_touches;
};

} // namespace engine
