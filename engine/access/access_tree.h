// The app's accessibility tree: the shown objects that mean something to a reader, with their roles, names
// and boxes, in reading order. It is built from the display list when the stage changes and is portable;
// each platform's backend mirrors it into what its screen reader reads, and presses and focuses through it.
#pragma once

#include "engine/access/access_node.h"
#include "engine/core/clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Stage;

// What the tree does through the keys' focus, which lies beside it: the host wires these to the key focus,
// so that a press through the tree is the keys' own press and the two focuses are one.
struct AccessFocus {
    // Presses the object at once, as the keys press a dialog's button.
    std::function<void(DisplayObject&)> press;
    // Puts the focus ring on the object; false when the keys could not reach it now.
    std::function<bool(const std::shared_ptr<DisplayObject>&)> focusOn;
    // The object the focus ring is on, or null.
    std::function<const DisplayObject*()> focused;
};

class AccessTree {
public:
    AccessTree(Stage& stage, AccessFocus keys);
    AccessTree(const AccessTree&) = delete;
    AccessTree& operator=(const AccessTree&) = delete;

    // Builds the tree again when the stage changed since the last build, at `now` on the app's clock. True
    // when the tree, or the node the focus ring is on, differs from before.
    bool update(Milliseconds now);
    // In reading order; a dialog's nodes follow it, each naming it as its parent.
    const std::vector<AccessNode>& nodes() const { return m_nodes; }
    // Grows with every change update() finds, so that a mirror does its work only then.
    std::uint64_t version() const { return m_version; }
    // The key of the node the focus ring is on; 0 for none.
    std::uint64_t focused() const { return m_focused; }
    // What a polite live region says since the last call, oldest first: a status that appears or changes,
    // a dialog that opens, and a timer when it appears and then at most once a minute.
    std::vector<std::string> takeAnnouncements();

    // Presses the node's object as a quick tap of a finger or of Return would: a touch down and up on its centre.
    // False when the tree holds no such button now.
    bool press(std::uint64_t key);
    // Moves the focus ring onto the node's object; false when the keys could not reach it now.
    bool focus(std::uint64_t key);

    // How long a timer keeps quiet after it was announced: a little under a minute, so that each whole
    // minute is said even when the tree first saw the timer a few moments after its count began.
    static constexpr Milliseconds kTimerQuiet = 59500;

private:
    void build();
    void announceChanges(const std::vector<AccessNode>& before, Milliseconds now);
    std::shared_ptr<DisplayObject> objectOf(std::uint64_t key) const;

    Stage& m_stage;
    AccessFocus m_keys;
    std::vector<AccessNode> m_nodes;
    // The objects of m_nodes, index for index.
    std::vector<std::weak_ptr<DisplayObject>> m_objects;
    std::uint64_t m_seenChanges { 0 };
    std::uint64_t m_version { 0 };
    std::uint64_t m_focused { 0 };
    std::vector<std::string> m_announcements;
    Milliseconds m_timerSaidAt { 0 };
    bool m_timerSaid { false };
};

} // namespace engine
