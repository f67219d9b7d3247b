// Keyboard use of a touch app: arrows and Tab move a focus ring over the objects of the screen shown that
// take keys, Return and Space press the focused one, Escape presses the way back. A press is a touch that
// comes down and goes up on the object's centre, so it runs exactly what a finger would.
#pragma once

#include "engine/display/rect.h"
#include "engine/display/touch_event.h"
#include "engine/input/key_event.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class InputRouter;
class Stage;

class KeyFocus {
public:
    KeyFocus(Stage& stage, InputRouter& input);
    KeyFocus(const KeyFocus&) = delete;
    KeyFocus& operator=(const KeyFocus&) = delete;

    void handle(const KeyEvent& event);
    // A finger came down: the ring goes until a key is used again.
    void onTouch();
    // Drops the focus when its object has gone or is closed to input (the screen changes), and keeps the ring
    // over it otherwise. Called after every pass of the loop.
    void refresh();

    // Puts the ring on an object the keys could reach now (a screen reader's focus moved there); false,
    // and nothing moves, for any other.
    bool focusOn(const std::shared_ptr<DisplayObject>& object);
    // Presses the object at once, as Escape does: a touch that comes down and goes up on its centre, so that it runs
    // exactly what a finger would.
    void press(DisplayObject& object);

    // The focused object; null before a key is used and after the screen changes.
    const DisplayObject* focused() const { return m_focused.lock().get(); }

    // The touch id of a key's press, apart from every finger's.
    static constexpr int kKeyTouchId = -1;
    // Content units between the focused object's box and the ring's.
    static constexpr double kRingMargin = 4;

private:
    // Where keys act: the dialog when one is open, else the screen; nothing under a full-screen ad.
    enum class Scope { Screen, Dialog, None };
    Scope scope() const;
    // The objects in the scope that take keys and take input now, in reading order (rows top to bottom,
    // each left to right).
    std::vector<std::shared_ptr<DisplayObject>> candidates(Scope scope) const;
    void moveBy(Key key, bool back);
    void endHold(TouchPhase phase);
    void focus(const std::shared_ptr<DisplayObject>& object);
    void clear();

    Stage& m_stage;
    InputRouter& m_input;
    std::weak_ptr<DisplayObject> m_focused;
    // Return or Space while it is down, and where its press came down.
    std::optional<Key> m_held;
    Point m_heldAt;
    RectPtr m_ring;
    // Its dark edge, drawn just under it and a little wider.
    RectPtr m_ringEdge;
};

} // namespace engine
