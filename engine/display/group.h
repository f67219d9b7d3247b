// An ordered list of children drawn first to last; its origin is its position and it has no box of its own.
#pragma once

#include "engine/display/display_object.h"

#include <memory>
#include <vector>

namespace engine {

class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> create() { return std::shared_ptr<Group>(new Group()); }
    // Children that outlive the group (a screen keeps a pointer into a discarded view) are left parentless.
    ~Group() override;
    Kind kind() const override { return Kind::Group; }

    // Appends on top; an object that has a parent is moved here.
    void insert(DisplayPtr child);
    void insertAt(std::size_t index, DisplayPtr child);
    // Detaches the child; false when it is not a child of this group.
    bool remove(DisplayObject& child);
    std::size_t numChildren() const { return m_children.size(); }
    const DisplayPtr& child(std::size_t index) const { return m_children.at(index); }
    const std::vector<DisplayPtr>& children() const { return m_children; }

    // The union of the children's boxes, in the parent's coordinates.
    Bounds localBounds() const override;

    // A group that takes no input hides all it holds from touches and taps (a screen during its fade).
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    bool inputEnabled() const { return m_inputEnabled; }

    // The stage, for the root group of a layer; null elsewhere.
    Stage* ownStage() const { return m_stage; }

protected:
    Group() = default;

private:
    friend class Stage;
    void detach(std::size_t index);

    std::vector<DisplayPtr> m_children;
    bool m_inputEnabled { true };
    Stage* m_stage { nullptr };
};

using GroupPtr = std::shared_ptr<Group>;

} // namespace engine
