// Touch dispatch and tap detection.
#include "engine/input/input_router.h"

#include "engine/display/display_object.h"
#include "engine/display/stage.h"

#include <cmath>

namespace engine {

namespace {

// False when the object, or a group that holds it, has been closed to input since the touch began.
bool acceptsInput(const DisplayObject& o)
{
    if (o.kind() == Kind::Group && !static_cast<const Group&>(o).inputEnabled())
        return false;
    for (const Group* g = o.parent(); g; g = g->parent())
        if (!g->inputEnabled())
            return false;
    return true;
}

} // namespace

void InputRouter::deliverToCandidates(const TouchEvent& base, Active* active)
{
    for (const DisplayPtr& candidate : m_stage.inputCandidates(base.position)) {
        if (!candidate->hasTouchListeners())
            continue;
        TouchEvent e = base;
        e.target = candidate.get();
        if (candidate->dispatchTouch(e) == TouchResult::Claim) {
            if (active && base.phase == TouchPhase::Began) {
                active->focus = candidate;
                active->hasFocus = true;
            }
            return;
        }
    }
}

void InputRouter::deliverTap(Point p)
{
    for (const DisplayPtr& candidate : m_stage.inputCandidates(p)) {
        if (!candidate->hasTapListeners())
            continue;
        TapEvent e { p, candidate.get() };
        if (candidate->dispatchTap(e))
            return;
    }
}

void InputRouter::handle(const PointerEvent& event)
{
    TouchEvent e;
    e.phase = event.phase;
    e.touchId = event.touchId;
    e.position = event.position;

    if (event.phase == TouchPhase::Began) {
        Active& active = m_touches[event.touchId];
        active = Active {};
        active.start = event.position;
        e.start = event.position;
        deliverToCandidates(e, &active);
        return;
    }

    auto it = m_touches.find(event.touchId);
    Active active = it != m_touches.end() ? it->second : Active { {}, false, event.position, false };
    e.start = active.start;
    if (std::hypot(event.position.x - active.start.x, event.position.y - active.start.y) > kTapSlop)
        active.wandered = true;
    const bool ends = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
    if (it != m_touches.end()) {
        if (ends)
            m_touches.erase(it);
        else
            it->second = active;
    }

    if (active.hasFocus) {
        if (auto focus = active.focus.lock(); focus && focus->isShown()) {
            e.target = focus.get();
            e.focused = true;
            if (!acceptsInput(*focus)) {
                // The holder is closed to input now (a screen that is leaving): it is told the touch
                // was cancelled, once, and hears nothing more of it.
                e.phase = TouchPhase::Cancelled;
                if (!ends && it != m_touches.end())
                    it->second.hasFocus = false;
            }
            focus->dispatchTouch(e);
        }
    } else {
        deliverToCandidates(e, nullptr);
    }

    if (event.phase == TouchPhase::Ended && !active.wandered)
        deliverTap(event.position);
}

} // namespace engine
