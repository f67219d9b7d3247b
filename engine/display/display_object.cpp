// Shared behaviour of display objects; the tree itself lives in Group.
#include "engine/display/display_object.h"

#include "engine/display/group.h"
#include "engine/display/stage.h"

#include <algorithm>

namespace engine {

// Holds the state that display objects share and answers questions about their place in the tree
// by walking the parent links. Setters that affect what is shown or read out store the value and
// call markDirty, which climbs to the root and tells its stage, if it has one. Input passes
// through the dispatch methods to the listeners, whose ids come from one counter for both kinds.
ListenerId DisplayObject::s_nextListener = 1;
std::uint64_t DisplayObject::s_nextSerial = 1;

AccessRole DisplayObject::accessRole() const
{
    return m_accessRole ? *m_accessRole : derivedAccessRole();
}

void DisplayObject::setAccessRole(AccessRole role)
{
    // An unset role equals no value, so a first call with None is stored and then overrides the
    // derived role.
    if (m_accessRole == role)
        return;
    m_accessRole = role;
    markDirty();
}

std::string DisplayObject::accessName() const
{
    return m_accessName.empty() ? derivedAccessName() : m_accessName;
}

void DisplayObject::setAccessName(std::string name)
{
    if (name == m_accessName)
        return;
    m_accessName = std::move(name);
    // Nothing drawn changes, but what a reader is told does: the tree is built again on the stage's change.
    markDirty();
}

AccessRole DisplayObject::derivedAccessRole() const
{
    return m_keyRole != KeyRole::None ? AccessRole::Button : AccessRole::None;
}

void DisplayObject::setPosition(double x, double y)
{
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    markDirty();
}

void DisplayObject::setAnchor(double ax, double ay)
{
    m_anchorX = ax;
    m_anchorY = ay;
    markDirty();
}

void DisplayObject::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    markDirty();
}

void DisplayObject::setAlpha(double alpha)
{
    // Clamped before the comparison, so setting 1.5 on an opaque object changes nothing and asks
    // for no redraw.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    markDirty();
}

void DisplayObject::removeSelf()
{
    // The parent may hold the last reference, so no member may be touched after this call.
    if (m_parent)
        m_parent->remove(*this);
}

Bounds DisplayObject::boxFor(Size size) const
{
    // With the default anchor a 100 × 40 box starts at -50, -20; with anchor 0, 0 it starts at the
    // origin itself.
    return { -m_anchorX * size.width, -m_anchorY * size.height, size.width, size.height };
}

Bounds DisplayObject::placedBox(Size size) const
{
    Bounds b = boxFor(size);
    b.x += m_x;
    b.y += m_y;
    return b;
}

Bounds DisplayObject::localBounds() const
{
    // An object without a size of its own is an empty box at its position.
    return { m_x, m_y, 0, 0 };
}

bool DisplayObject::acceptsInput() const
{
    if (kind() == Kind::Group && !static_cast<const Group*>(this)->inputEnabled())
        return false;
    for (const Group* g = m_parent; g; g = g->parent())
        if (!g->inputEnabled())
            return false;
    return true;
}

Point DisplayObject::contentOrigin() const
{
    // Sums positions only: the anchor shifts an object's box, not its origin.
    Point p { m_x, m_y };
    for (const Group* g = m_parent; g; g = g->parent()) {
        p.x += g->x();
        p.y += g->y();
    }
    return p;
}

Bounds DisplayObject::contentBounds() const
{
    // localBounds already includes this object's position, so only the parent's origin is added;
    // adding its own contentOrigin would count the position twice.
    Bounds b = localBounds();
    if (m_parent) {
        const Point o = m_parent->contentOrigin();
        b.x += o.x;
        b.y += o.y;
    }
    return b;
}

bool DisplayObject::isShown() const
{
    const DisplayObject* o = this;
    for (; o; o = o->m_parent) {
        if (!o->m_visible)
            return false;
        // Stops with o on the root, whose stage the return below checks. Alpha plays no part, so a
        // fully transparent object still counts as shown.
        if (!o->m_parent)
            break;
    }
    return o && o->kind() == Kind::Group && static_cast<const Group*>(o)->ownStage() != nullptr;
}

ListenerId DisplayObject::addTouchListener(std::function<TouchResult(const TouchEvent&)> onTouch)
{
    const ListenerId id = s_nextListener++;
    m_touchListeners.push_back({ id, std::move(onTouch) });
    return id;
}

ListenerId DisplayObject::addTapListener(std::function<bool(const TapEvent&)> onTap)
{
    const ListenerId id = s_nextListener++;
    m_tapListeners.push_back({ id, std::move(onTap) });
    return id;
}

void DisplayObject::removeListener(ListenerId id)
{
    // Ids are unique across touch and tap listeners, so both lists can be searched with one id; an
    // unknown id removes nothing.
    m_touchListeners.erase(std::remove_if(m_touchListeners.begin(), m_touchListeners.end(),
                                          [id](const TouchListener& l) { return l.id == id; }),
                           m_touchListeners.end());
    m_tapListeners.erase(std::remove_if(m_tapListeners.begin(), m_tapListeners.end(),
                                        [id](const TapListener& l) { return l.id == id; }),
                         m_tapListeners.end());
}

TouchResult DisplayObject::dispatchTouch(const TouchEvent& event)
{
    // Copies, so that a handler may add or remove listeners, or drop the object, while it runs.
    auto keepAlive = shared_from_this();
    // A listener removed by an earlier handler still gets this event, and one added meanwhile
    // waits for the next.
    auto listeners = m_touchListeners;
    TouchResult result = TouchResult::Pass;
    // A claim doesn't end the loop: later listeners on this object see the event too.
    for (auto& l : listeners)
        if (l.onTouch(event) == TouchResult::Claim)
            result = TouchResult::Claim;
    return result;
}

bool DisplayObject::dispatchTap(const TapEvent& event)
{
    auto keepAlive = shared_from_this();
    auto listeners = m_tapListeners;
    bool handled = false;
    for (auto& l : listeners)
        handled = l.onTap(event) || handled;
    return handled;
}

void DisplayObject::markDirty()
{
    // An object in a detached tree has no stage, so its changes are stored without any redraw
    // request.
    if (Stage* s = stage())
        s->markDirty();
}

Stage* DisplayObject::stage() const
{
    const DisplayObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return o->kind() == Kind::Group ? static_cast<const Group*>(o)->ownStage() : nullptr;
}

} // namespace engine
