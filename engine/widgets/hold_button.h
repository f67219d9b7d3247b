// A picture button that acts only when held down for its whole hold time: a bar under the picture fills as
// the touch stays, and empties when it lets go early. A plain tap does nothing. For doors a small child
// should not open by chance.
#pragma once

#include "engine/core/clock.h"
#include "engine/core/timer_queue.h"
#include "engine/display/display.h"
#include "engine/display/group.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class EventLoop;

struct HoldButtonStyle {
    std::string image;  // Resource file of the picture.
    double width { 0 };
    double height { 0 };
    Milliseconds holdTime { 2000 };
    Color barColor { 0, 0, 0, 255 };
    Color trackColor { 0, 0, 0, 40 };
};

class HoldButton : public Group {
public:
    // How often the bar grows while held.
    static constexpr Milliseconds kStep = 50;
    static constexpr double kBarHeight = 4;
    static constexpr double kBarGap = 3;

    // The loop must outlive the button.
    static std::shared_ptr<HoldButton> create(const Display& display, EventLoop& loop, std::string id,
                                              const HoldButtonStyle& style);
    ~HoldButton() override;

    // Runs once the touch has been held for the whole hold time; the touch then does nothing more.
    void setOnHeld(std::function<void(HoldButton& button)> onHeld) { m_onHeld = std::move(onHeld); }
    // How much of the hold time has passed, 0 to 1; 0 when not held.
    double progress() const { return m_progress; }
    bool isHeld() const { return m_touch.has_value(); }
    Bounds hitBounds() const;

private:
    HoldButton(EventLoop& loop) : m_loop(loop) {}
    TouchResult onTouch(const TouchEvent& event);
    void step();
    void letGo();
    void showProgress(double progress);

    EventLoop& m_loop;
    HoldButtonStyle m_style;
    std::optional<int> m_touch;
    Milliseconds m_heldSince { 0 };
    std::optional<TimerId> m_timer;
    double m_progress { 0 };
    std::function<void(HoldButton&)> m_onHeld;
    RectPtr m_track;
    RectPtr m_bar;
};

using HoldButtonPtr = std::shared_ptr<HoldButton>;

} // namespace engine
