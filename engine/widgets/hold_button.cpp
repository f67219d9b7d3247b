// Following the one touch that holds the button, and the timer that fills its bar.
#include "engine/widgets/hold_button.h"

#include "engine/core/event_loop.h"

#include <algorithm>

namespace engine {

std::shared_ptr<HoldButton> HoldButton::create(const Display& display, EventLoop& loop, std::string id,
                                               const HoldButtonStyle& style)
{
    // The button has to be owned by a shared_ptr, since step() calls shared_from_this().
    auto button = std::shared_ptr<HoldButton>(new HoldButton(loop));
    button->setId(std::move(id));
    button->m_style = style;
    auto picture = display.newImage(style.image, style.width, style.height);
    button->insert(picture);
    // Positions count from the middle of the button, so this is half the picture, the gap, then
    // half the bar's own height.
    const double barY = style.height / 2 + kBarGap + kBarHeight / 2;
    button->m_track = display.newRect(style.width, kBarHeight, style.trackColor, kBarHeight / 2);
    button->m_track->setPosition(0, barY);
    button->m_track->setVisible(false);
    button->insert(button->m_track);
    button->m_bar = display.newRect(0, kBarHeight, style.barColor, kBarHeight / 2);
    button->m_bar->setId(button->id() + "_hold");
    button->m_bar->setVisible(false);
    button->insert(button->m_bar);
    // A shared_ptr captured here would make the button own itself through its listener, and it
    // would not be freed.
    button->addTouchListener([raw = button.get()](const TouchEvent& event) { return raw->onTouch(event); });
    button->setKeyRole(KeyRole::Focusable);
    return button;
}

// The timer's callback holds a plain this, so it must end with the button; the loop has to outlive
// both.
HoldButton::~HoldButton()
{
    if (m_timer)
        m_loop.cancel(*m_timer);
}

// Covers the picture alone, not the bar below it. A width of 80 around x = 200 spans 160 to 240.
Bounds HoldButton::hitBounds() const
{
    const Point o = contentOrigin();
    return { o.x - m_style.width / 2, o.y - m_style.height / 2, m_style.width, m_style.height };
}

TouchResult HoldButton::onTouch(const TouchEvent& event)
{
    if (event.phase == TouchPhase::Began) {
        // A second finger takes the hold over from the start: the old timer is cancelled before a
        // new one replaces its id, and the first finger's later events no longer match m_touch.
        letGo();
        m_touch = event.touchId;
        m_heldSince = m_loop.clock().now();
        showProgress(0);
        m_timer = m_loop.every(kStep, 0, [this] { step(); });
        return TouchResult::Claim;
    }
    // Once the hold has fired, m_touch is empty, so the rest of that touch passes through here
    // without effect.
    if (!event.focused || m_touch != event.touchId)
        return TouchResult::Pass;
    // A finger that slides off, lifts or is cancelled before the time is up lets go: nothing happens.
    if (event.phase != TouchPhase::Moved || !hitBounds().contains(event.position))
        letGo();
    return TouchResult::Claim;
}

void HoldButton::step()
{
    // Measured by the clock rather than by counting steps, so late steps do not lengthen the hold.
    // The floor of 1 avoids dividing by a zero holdTime; 200 held out of 800 gives 0.25.
    const double held = static_cast<double>(m_loop.clock().now() - m_heldSince);
    const double progress = std::min(1.0, held / static_cast<double>(std::max<Milliseconds>(1, m_style.holdTime)));
    showProgress(progress);
    if (progress < 1)
        return;
    // The handler may take the button off the stage and drop it; it stays alive until the handler is done.
    auto keep = shared_from_this();
    // Lets go before the handler runs, so that one hold fires once and the handler finds the
    // button at rest.
    letGo();
    if (m_onHeld)
        m_onHeld(*this);
}

// Also fine when nothing is held, as at the start of each touch. It does not call the handler.
void HoldButton::letGo()
{
    m_touch.reset();
    if (m_timer) {
        m_loop.cancel(*m_timer);
        m_timer.reset();
    }
    m_progress = 0;
    m_track->setVisible(false);
    m_bar->setVisible(false);
}

void HoldButton::showProgress(double progress)
{
    m_progress = progress;
    const double width = m_style.width * progress;
    m_track->setVisible(true);
    m_bar->setVisible(width > 0);
    m_bar->setSize(width, kBarHeight);
    // The bar is placed by its centre, so the centre moves as it grows to keep the left edge
    // still. At width 200 and progress 0.25 it is 50 wide, centred at -75, and spans -100 to -50.
    m_bar->setPosition(-m_style.width / 2 + width / 2, m_track->y());
}

} // namespace engine
