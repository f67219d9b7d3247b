// Children of a group: insertion, removal and the group's extent.
#include "engine/display/group.h"

#include <algorithm>

namespace engine {

Group::~Group()
{
    for (auto& c : m_children)
        c->m_parent = nullptr;
}

void Group::insert(DisplayPtr child)
{
    insertAt(m_children.size(), std::move(child));
}

void Group::insertAt(std::size_t index, DisplayPtr child)
{
    if (!child)
        return;
    // A group cannot hold itself, nor any group that holds it.
    for (const DisplayObject* o = this; o; o = o->parent())
        if (o == child.get())
            return;
    auto keep = child;
    if (child->m_parent)
        child->m_parent->remove(*child);
    index = std::min(index, m_children.size());
    child->m_parent = this;
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    markDirty();
}

bool Group::remove(DisplayObject& child)
{
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == &child) {
            detach(i);
            return true;
        }
    }
    return false;
}

void Group::detach(std::size_t index)
{
    markDirty();
    // Hold the child until it is unlinked, so that its release cannot reach back into this vector.
    DisplayPtr child = std::move(m_children[index]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->m_parent = nullptr;
}

Bounds Group::localBounds() const
{
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& c : m_children) {
        const Bounds b = c->localBounds();
        if (!any) {
            left = b.x;
            top = b.y;
            right = b.x + b.width;
            bottom = b.y + b.height;
            any = true;
        } else {
            left = std::min(left, b.x);
            top = std::min(top, b.y);
            right = std::max(right, b.x + b.width);
            bottom = std::max(bottom, b.y + b.height);
        }
    }
    return { x() + left, y() + top, right - left, bottom - top };
}

} // namespace engine
