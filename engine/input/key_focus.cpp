// Focus order, spatial moves, the ring and presses routed as touches.
#include "engine/input/key_focus.h"

#include "engine/display/group.h"
#include "engine/display/reading_order.h"
#include "engine/display/stage.h"
#include "engine/input/input_router.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// A friendly, strong orange, edged in dark navy on both sides: the edge stands out from the green, yellow
// and white backgrounds and from orange borders alike, which the orange alone does not.
const Color kRingColor = Color::rgb(255, 120, 0);
const Color kRingEdgeColor = Color::rgb(20, 30, 90);
constexpr double kRingWidth = 3;
constexpr double kRingEdge = 1.5;
constexpr double kRingRadius = 10;

void collect(const DisplayPtr& object, std::vector<DisplayPtr>& out)
{
    if (!object->isVisible())
        return;
    if (object->keyRole() != KeyRole::None) {
        out.push_back(object);
        return;  // What a focusable object holds is part of it.
    }
    if (object->kind() == Kind::Group)
        for (const DisplayPtr& child : static_cast<const Group&>(*object).children())
            collect(child, out);
}

} // namespace

KeyFocus::KeyFocus(Stage& stage, InputRouter& input) : m_stage(stage), m_input(input)
{
    m_ring = Rect::create(0, 0, Color::rgb(0, 0, 0, 0), kRingRadius);
    m_ring->setStroke(kRingColor, kRingWidth);
    m_ring->setId("focus-ring");
    m_ring->setVisible(false);
    m_ringEdge = Rect::create(0, 0, Color::rgb(0, 0, 0, 0), kRingRadius + kRingEdge);
    m_ringEdge->setStroke(kRingEdgeColor, kRingWidth + 2 * kRingEdge);
    m_ringEdge->setVisible(false);
}

KeyFocus::Scope KeyFocus::scope() const
{
    if (m_stage.layerShowsSomething(Layer::Interstitial))
        return Scope::None;
    if (m_stage.layerShowsSomething(Layer::Dialog))
        return Scope::Dialog;
    return Scope::Screen;
}

std::vector<DisplayPtr> KeyFocus::candidates(Scope scope) const
{
    std::vector<DisplayPtr> found;
    if (scope == Scope::Dialog) {
        collect(m_stage.layer(Layer::Dialog).shared_from_this(), found);
    } else if (scope == Scope::Screen) {
        collect(m_stage.layer(Layer::Screens).shared_from_this(), found);
        collect(m_stage.layer(Layer::Overlay).shared_from_this(), found);
    }
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const DisplayPtr& o) { return !o->isShown() || !o->acceptsInput(); }),
                found.end());
    sortInReadingOrder(found);
    return found;
}

void KeyFocus::handle(const KeyEvent& event)
{
    if (event.phase == KeyPhase::Released) {
        // Return and Space hold their press until the key comes up, as a finger would: a button that
        // wants holding sees the whole hold.
        if (m_held && event.key == *m_held)
            endHold(TouchPhase::Ended);
        return;
    }
    refresh();
    const Scope where = scope();
    if (where == Scope::None)
        return;
    if (where == Scope::Dialog) {
        // Under the dialog nothing moves; Return and Escape answer the dialog itself.
        if (event.key != Key::Return && event.key != Key::Escape)
            return;
        const auto buttons = candidates(Scope::Dialog);
        const auto cancel = std::find_if(buttons.begin(), buttons.end(),
                                         [](const DisplayPtr& o) { return o->keyRole() == KeyRole::Cancel; });
        if (cancel != buttons.end())
            press(**cancel);
        else if (!buttons.empty() && event.key == Key::Return)
            press(*buttons.front());
        return;
    }
    switch (event.key) {
    case Key::Tab:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
        moveBy(event.key, event.shift);
        return;
    case Key::Return:
    case Key::Space:
        if (m_held)
            return;
        if (auto target = m_focused.lock()) {
            m_held = event.key;
            m_heldAt = target->contentBounds().centre();
            m_input.handle({ TouchPhase::Began, kKeyTouchId, m_heldAt });
        }
        return;
    case Key::Escape: {
        const auto all = candidates(Scope::Screen);
        const auto back = std::find_if(all.begin(), all.end(),
                                       [](const DisplayPtr& o) { return o->keyRole() == KeyRole::Cancel; });
        if (back != all.end())
            press(**back);
        return;
    }
    }
}

void KeyFocus::moveBy(Key key, bool back)
{
    const auto all = candidates(Scope::Screen);
    if (all.empty())
        return;
    const auto current = m_focused.lock();
    const auto at = std::find(all.begin(), all.end(), current);
    if (!current || at == all.end()) {
        // The first key shows the ring on the first object, or on the last for Shift+Tab.
        focus(key == Key::Tab && back ? all.back() : all.front());
        return;
    }
    if (key == Key::Tab) {
        const std::size_t i = static_cast<std::size_t>(at - all.begin());
        const std::size_t n = all.size();
        focus(all[back ? (i + n - 1) % n : (i + 1) % n]);
        return;
    }
    // The nearest object that way, a step aside counting double a step along.
    const double dx = key == Key::Left ? -1 : key == Key::Right ? 1 : 0;
    const double dy = key == Key::Up ? -1 : key == Key::Down ? 1 : 0;
    const Point from = current->contentBounds().centre();
    DisplayPtr best;
    double bestScore = std::numeric_limits<double>::max();
    for (const DisplayPtr& o : all) {
        if (o == current)
            continue;
        const Point to = o->contentBounds().centre();
        const double along = (to.x - from.x) * dx + (to.y - from.y) * dy;
        const double aside = std::fabs((to.x - from.x) * dy - (to.y - from.y) * dx);
        // Ahead, and not so far aside that it lies rather another way.
        if (along <= 1 || 2 * along < aside)
            continue;
        const double score = along + 2 * aside;
        if (score < bestScore) {
            bestScore = score;
            best = o;
        }
    }
    if (best)
        focus(best);
}

void KeyFocus::press(DisplayObject& object)
{
    const Point c = object.contentBounds().centre();
    // Held while it is delivered: the press may remove the object.
    const auto keep = object.shared_from_this();
    m_input.handle({ TouchPhase::Began, kKeyTouchId, c });
    m_input.handle({ TouchPhase::Ended, kKeyTouchId, c });
}

bool KeyFocus::focusOn(const DisplayPtr& object)
{
    const Scope where = scope();
    if (where == Scope::None || !object)
        return false;
    const auto all = candidates(where);
    if (std::find(all.begin(), all.end(), object) == all.end())
        return false;
    focus(object);
    return true;
}

void KeyFocus::endHold(TouchPhase phase)
{
    m_held.reset();
    m_input.handle({ phase, kKeyTouchId, m_heldAt });
}

void KeyFocus::focus(const DisplayPtr& object)
{
    m_focused = object;
    refresh();
}

void KeyFocus::onTouch()
{
    clear();
}

void KeyFocus::clear()
{
    m_focused.reset();
    m_ring->setVisible(false);
    m_ring->removeSelf();
    m_ringEdge->setVisible(false);
    m_ringEdge->removeSelf();
}

void KeyFocus::refresh()
{
    const auto target = m_focused.lock();
    if (!target) {
        if (m_held)
            endHold(TouchPhase::Cancelled);
        if (m_ring->parent())
            clear();
        return;
    }
    if (!target->isShown() || !target->acceptsInput() || scope() == Scope::None) {
        // A key held on what has gone lets go the way a finger is cancelled.
        if (m_held)
            endHold(TouchPhase::Cancelled);
        clear();
        return;
    }
    const Bounds b = target->contentBounds();
    m_ring->setSize(b.width + 2 * kRingMargin, b.height + 2 * kRingMargin);
    m_ring->setPosition(b.centre().x, b.centre().y);
    m_ring->setVisible(true);
    m_ringEdge->setSize(b.width + 2 * (kRingMargin + kRingEdge), b.height + 2 * (kRingMargin + kRingEdge));
    m_ringEdge->setPosition(b.centre().x, b.centre().y);
    m_ringEdge->setVisible(true);
    Group& overlay = m_stage.layer(Layer::Overlay);
    // Kept above whatever the overlay gained since: the question's texts come and go there.
    const auto& top = overlay.children();
    if (m_ring->parent() != &overlay || top.back() != m_ring || top.size() < 2 || top[top.size() - 2] != m_ringEdge) {
        m_ringEdge->removeSelf();
        m_ring->removeSelf();
        overlay.insert(m_ringEdge);
        overlay.insert(m_ring);
    }
}

} // namespace engine
