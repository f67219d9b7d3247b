// Touch dispatch and tap detection.
#include "engine/input/input_router.h"

#include "engine/display/display_object.h"
#include "engine/display/group.h"
#include "engine/display/stage.h"

#include <cmath>

namespace engine {

namespace {

bool isAncestorOf(const DisplayObject& maybeAncestor, const DisplayObject& o)
{
    for (const Group* g = o.parent(); g; g = g->parent())
        if (g == &maybeAncestor)
            return true;
    return false;
}

} // namespace

void InputRouter::begin(const TouchEvent& event, Active& active)
{
    const std::vector<DisplayPtr> candidates = m_stage.inputCandidates(event.position);
    std::size_t claimedAt = candidates.size();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const DisplayPtr& candidate = candidates[i];
        if (!candidate->hasTouchListeners())
            continue;
        TouchEvent e = event;
        e.target = candidate.get();
        if (candidate->dispatchTouch(e) == TouchResult::Claim) {
            active.focus = candidate;
            active.hasFocus = true;
            claimedAt = i;
            break;
        }
    }
    // A tap may land on what lies above the object that claimed the touch, on that object itself, or on
    // the groups that hold it; never on what the claim hid.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const DisplayPtr& candidate = candidates[i];
        const bool eligible = i <= claimedAt || isAncestorOf(*candidate, *candidates[claimedAt]);
        if (eligible && candidate->hasTapListeners()) {
            active.tapTarget = candidate;
            break;
        }
    }
}

void InputRouter::deliverToCandidates(const TouchEvent& base)
{
    for (const DisplayPtr& candidate : m_stage.inputCandidates(base.position)) {
        if (!candidate->hasTouchListeners())
            continue;
        TouchEvent e = base;
        e.target = candidate.get();
        if (candidate->dispatchTouch(e) == TouchResult::Claim)
            return;
    }
}

void InputRouter::deliverTap(const Active& active, Point p)
{
    const auto target = active.tapTarget.lock();
    if (!target)
        return;
    // Still there, still under the finger.
    for (const DisplayPtr& candidate : m_stage.inputCandidates(p)) {
        if (candidate == target) {
            target->dispatchTap(TapEvent { p, target.get() });
            return;
        }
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
        begin(e, active);
        return;
    }

    auto it = m_touches.find(event.touchId);
    Active active = it != m_touches.end() ? it->second : Active {};
    if (it == m_touches.end())
        active.start = event.position;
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
    if (active.cancelled)
        return;

    if (active.hasFocus) {
        auto focus = active.focus.lock();
        if (!focus)
            return;
        e.target = focus.get();
        e.focused = true;
        if (!focus->isShown() || !focus->acceptsInput()) {
            // The holder has gone from view or is closed to input now (a screen that is leaving): it is
            // told the touch was cancelled, once, and nothing hears the rest of it.
            e.phase = TouchPhase::Cancelled;
            focus->dispatchTouch(e);
            if (!ends && it != m_touches.end())
                m_touches[event.touchId].cancelled = true;
            return;
        }
        focus->dispatchTouch(e);
    } else {
        deliverToCandidates(e);
    }

    if (event.phase == TouchPhase::Ended && !active.wandered)
        deliverTap(active, event.position);
}

void InputRouter::cancelAll()
{
    // Gathered first: a holder told of the cancel may start or end touches of its own.
    std::vector<TouchEvent> toTell;
    std::vector<DisplayPtr> holders;
    for (auto& entry : m_touches) {
        Active& active = entry.second;
        if (active.cancelled)
            continue;
        active.cancelled = true;
        if (auto focus = active.hasFocus ? active.focus.lock() : nullptr) {
            TouchEvent e;
            e.phase = TouchPhase::Cancelled;
            e.touchId = entry.first;
            e.start = active.start;
            e.position = active.start;
            e.target = focus.get();
            e.focused = true;
            toTell.push_back(e);
            holders.push_back(focus);
        }
    }
    for (std::size_t i = 0; i < holders.size(); ++i)
        holders[i]->dispatchTouch(toTell[i]);
}

} // namespace engine
