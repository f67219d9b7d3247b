// Delivers touches to the topmost listening object under the finger, passing them down until one claims,
// keeps a claimed touch with its object (focus), and turns a short, still touch into a tap.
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
    // A touch that travels further than this between down and up is no tap.
    static constexpr double kTapSlop = 12;

private:
    struct Active {
        std::weak_ptr<DisplayObject> focus;
        bool hasFocus { false };
        Point start;
        bool wandered { false };
    };
    void deliverToCandidates(const TouchEvent& base, Active* active);
    void deliverTap(Point p);

    Stage& m_stage;
    std::map<int, Active> m_touches;
};

} // namespace engine
