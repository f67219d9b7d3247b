// Building the tree from the stage's layers, finding what changed, and pressing and focusing through it.
#include "engine/access/access_tree.h"

#include "engine/display/group.h"
#include "engine/display/stage.h"
#include "engine/display/reading_order.h"

#include <algorithm>
#include <utility>

namespace engine {

const char* accessRoleName(AccessRole role)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a role added without a name; the return after the switch covers a value outside the enum.
    switch (role) {
    case AccessRole::None: return "none";
    case AccessRole::Button: return "button";
    case AccessRole::Text: return "text";
    case AccessRole::Heading: return "heading";
    case AccessRole::Status: return "status";
    case AccessRole::Dialog: return "dialog";
    case AccessRole::Timer: return "timer";
    case AccessRole::Image: return "image";
    }
    return "none";
}

namespace {

// The objects with a role under `object`, not looking inside one: what a button or a dialog holds is part
// of it. Objects closed to input (a screen during its fade) are left out, as the keys leave them.
void collect(const DisplayPtr& object, std::vector<DisplayPtr>& out)
{
    // A hidden or fully transparent object takes its whole subtree out with it.
    if (!object->isVisible() || object->alpha() <= 0)
        return;
    if (object->accessRole() != AccessRole::None) {
        if (object->isShown() && object->acceptsInput())
            out.push_back(object);
        // This return also runs when the object was not added, so the children of a closed button
        // do not turn up in its place.
        return;
    }
    if (object->kind() == Kind::Group)
        for (const DisplayPtr& child : static_cast<const Group&>(*object).children())
            collect(child, out);
}

// Starts below `object`, because collect() called on a dialog would stop at the dialog's own role
// and never reach its buttons.
void collectChildren(const DisplayObject& object, std::vector<DisplayPtr>& out)
{
    if (object.kind() == Kind::Group)
        for (const DisplayPtr& child : static_cast<const Group&>(object).children())
            collect(child, out);
}

} // namespace

AccessTree::AccessTree(Stage& stage, AccessFocus keys) : m_stage(stage), m_keys(std::move(keys)) {}

bool AccessTree::update(Milliseconds now)
{
    bool changed = false;
    if (m_stage.changes() != m_seenChanges) {
        m_seenChanges = m_stage.changes();
        // The old nodes are kept for the comparison and for the announcements; build() clears and
        // refills m_nodes.
        std::vector<AccessNode> before = std::move(m_nodes);
        build();
        if (m_nodes != before) {
            changed = true;
            announceChanges(before, now);
        }
    }
    // Read on every call, outside the check above, so a ring that moves without a stage change is
    // still noticed.
    const DisplayObject* ring = m_keys.focused ? m_keys.focused() : nullptr;
    const std::uint64_t focused = ring ? ring->serial() : 0;
    if (focused != m_focused) {
        m_focused = focused;
        changed = true;
    }
    // One step per call, even when both the nodes and the focus changed.
    if (changed)
        ++m_version;
    return changed;
}

// Refills m_nodes and m_objects together; objectOf() relies on both having the same order and
// length.
void AccessTree::build()
{
    // What a reader may reach is what the keys may: a full-screen ad alone, else a dialog alone, else the
    // screen with what lies over it. The status bar is the device's, not the app's.
    std::vector<DisplayPtr> top;
    if (m_stage.layerShowsSomething(Layer::Interstitial)) {
        collect(m_stage.layer(Layer::Interstitial).shared_from_this(), top);
    } else if (m_stage.layerShowsSomething(Layer::Dialog)) {
        collect(m_stage.layer(Layer::Dialog).shared_from_this(), top);
    } else {
        for (Layer layer : { Layer::Screens, Layer::Overlay, Layer::Banner })
            collect(m_stage.layer(layer).shared_from_this(), top);
    }
    sortInReadingOrder(top);

    m_nodes.clear();
    m_objects.clear();
    auto add = [this](const DisplayPtr& o, int parent) {
        AccessNode node;
        node.key = o->serial();
        node.role = o->accessRole();
        node.name = o->accessName();
        node.bounds = o->contentBounds();
        node.parent = parent;
        m_nodes.push_back(std::move(node));
        m_objects.push_back(o);
    };
    for (const DisplayPtr& o : top) {
        add(o, -1);
        if (o->accessRole() != AccessRole::Dialog)
            continue;
        // Taken before the children are added, while the dialog is still the last node. A dialog
        // alone gets index 0 and its two buttons become nodes 1 and 2, both with parent 0.
        const int dialog = static_cast<int>(m_nodes.size()) - 1;
        std::vector<DisplayPtr> inside;
        collectChildren(*o, inside);
        sortInReadingOrder(inside);
        for (const DisplayPtr& child : inside)
            add(child, dialog);
    }
}

void AccessTree::announceChanges(const std::vector<AccessNode>& before, Milliseconds now)
{
    for (const AccessNode& node : m_nodes) {
        // The role must match too, so an object that changes its role counts as newly appeared.
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const AccessNode& b) { return b.key == node.key && b.role == node.role; });
        const bool appeared = old == before.end();
        const bool renamed = !appeared && old->name != node.name;
        // Nothing to say yet; a status that gets its name later is announced then, as renamed.
        if (node.name.empty())
            continue;
        switch (node.role) {
        case AccessRole::Status:
            if (appeared || renamed)
                m_announcements.push_back(node.name);
            break;
        case AccessRole::Dialog:
            if (appeared)
                m_announcements.push_back(node.name);
            break;
        case AccessRole::Timer:
            // Each second would drown everything else; a minute is what a pupil plans by.
            if (appeared || (renamed && (!m_timerSaid || now - m_timerSaidAt >= kTimerQuiet))) {
                m_announcements.push_back(node.name);
                m_timerSaid = true;
                // The quiet time restarts here. After an announcement at 10000, a new name at
                // 69000 stays silent (59000 is under 59500) and one at 69500 is spoken; a timer
                // that newly appears does not wait.
                m_timerSaidAt = now;
            }
            break;
        default:
            break;
        }
    }
}

std::vector<std::string> AccessTree::takeAnnouncements()
{
    std::vector<std::string> out;
    // The swap empties the queue, so each announcement is handed out once.
    out.swap(m_announcements);
    return out;
}

std::shared_ptr<DisplayObject> AccessTree::objectOf(std::uint64_t key) const
{
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].key == key)
            return m_objects[i].lock();
    return nullptr;
}

bool AccessTree::press(std::uint64_t key)
{
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(), [key](const AccessNode& n) { return n.key == key; });
    if (it == m_nodes.end() || !it->pressable())
        return false;
    const auto object = objectOf(key);
    // The nodes date from the last update(), so the object is checked again as it is now.
    if (!object || !object->isShown() || !object->acceptsInput())
        return false;
    if (!m_keys.press)
        return false;
    m_keys.press(*object);
    return true;
}

bool AccessTree::focus(std::uint64_t key)
{
    // m_focused is left alone here; the next update() reads the ring and reports the move.
    const auto object = objectOf(key);
    return object && m_keys.focusOn && m_keys.focusOn(object);
}

} // namespace engine
