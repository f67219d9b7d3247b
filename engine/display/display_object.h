// The base of everything on the stage: position, visibility, alpha, an id, and touch and tap listeners.
#pragma once

#include "engine/display/geometry.h"
#include "engine/display/touch_event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Group;
class Stage;

enum class Kind { Group, Image, Text, Rect };

// What the keyboard may do with an object: nothing, move the focus onto it and press it, or also press it
// with Escape (the way back of a screen, the button that closes a dialog).
enum class KeyRole { None, Focusable, Cancel };

// What an object is to a screen reader. None leaves it out of the accessibility tree (a picture that only
// decorates); a group with a role stands for everything it holds.
enum class AccessRole { None, Button, Text, Heading, Status, Dialog, Timer, Image };

using ListenerId = std::uint64_t;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual Kind kind() const = 0;

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setPosition(double x, double y);
    // Where the object's own box sits on its position: 0.5, 0.5 (the default) centres it there.
    void setAnchor(double ax, double ay);
    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }

    Group* parent() const { return m_parent; }
    // Takes the object out of its parent; it is released when nobody else holds it.
    void removeSelf();

    // The object's box in its parent's coordinates.
    virtual Bounds localBounds() const;
    // The object's box in content coordinates.
    Bounds contentBounds() const;
    // This object's origin in content coordinates.
    Point contentOrigin() const;
    // Visible, and every ancestor visible and attached to a stage.
    bool isShown() const;

    // Touch handlers see every phase of a touch; returning Claim keeps the touch from objects beneath.
    ListenerId addTouchListener(std::function<TouchResult(const TouchEvent&)> onTouch);
    // Tap handlers return true when they handled the tap.
    ListenerId addTapListener(std::function<bool(const TapEvent&)> onTap);
    void removeListener(ListenerId id);
    bool hasTouchListeners() const { return !m_touchListeners.empty(); }
    bool hasTapListeners() const { return !m_tapListeners.empty(); }
    TouchResult dispatchTouch(const TouchEvent& event);
    bool dispatchTap(const TapEvent& event);

    // False for objects that never take touches or taps (texts).
    virtual bool takesInput() const { return true; }
    // False when the object, or a group that holds it, is closed to input (a screen during its fade).
    bool acceptsInput() const;

    KeyRole keyRole() const { return m_keyRole; }
    void setKeyRole(KeyRole role) { m_keyRole = role; }

    // The role a screen reader is told: the one given, else what the object is (a text is text, anything the
    // keys reach is a button).
    AccessRole accessRole() const;
    void setAccessRole(AccessRole role);
    // The name a screen reader says: the one given, else what the object shows (a text's words, a button's
    // label).
    std::string accessName() const;
    void setAccessName(std::string name);
    // A number no other object of this run carries: what a mirror of the tree keeps its elements by.
    std::uint64_t serial() const { return m_serial; }

    // Something that shows changed: the stage redraws on its next pass.
    void markDirty();
    Stage* stage() const;

protected:
    DisplayObject() = default;
    // The object's own box relative to its origin, from its size and anchor.
    Bounds boxFor(Size size) const;
    // That box in the parent's coordinates: what a sized object gives as its localBounds.
    Bounds placedBox(Size size) const;
    // What the object is and says to a screen reader when the app gives it no role or name.
    virtual AccessRole derivedAccessRole() const;
    virtual std::string derivedAccessName() const { return {}; }

private:
    friend class Group;

    double m_x { 0 };
    double m_y { 0 };
    double m_anchorX { 0.5 };
    double m_anchorY { 0.5 };
    bool m_visible { true };
    double m_alpha { 1 };
    std::string m_id;
    Group* m_parent { nullptr };
    KeyRole m_keyRole { KeyRole::None };
    std::optional<AccessRole> m_accessRole;
    std::string m_accessName;
    std::uint64_t m_serial { s_nextSerial++ };

    struct TouchListener {
        ListenerId id;
        std::function<TouchResult(const TouchEvent&)> onTouch;
    };
    struct TapListener {
        ListenerId id;
        std::function<bool(const TapEvent&)> onTap;
    };
    std::vector<TouchListener> m_touchListeners;
    std::vector<TapListener> m_tapListeners;
    static ListenerId s_nextListener;
    static std::uint64_t s_nextSerial;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

} // namespace engine
