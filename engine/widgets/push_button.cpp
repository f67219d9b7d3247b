// Building the two kinds of push button, and following the one touch that pressed it.
#include "engine/widgets/push_button.h"

#include <algorithm>

namespace engine {

namespace {

Color darker(Color c, double factor)
{
    return Color::rgb(static_cast<int>(c.r * factor), static_cast<int>(c.g * factor), static_cast<int>(c.b * factor),
                      c.a);
}

} // namespace

std::shared_ptr<PushButton> PushButton::create(const Display& display, std::string id, const ImageButtonStyle& style)
{
    auto button = std::shared_ptr<PushButton>(new PushButton());
    button->setId(std::move(id));
    button->m_size = { style.width, style.height };
    button->m_normalImage = display.newImage(style.image, style.width, style.height);
    button->m_pressedImage = display.newImage(style.pressedImage, style.width, style.height);
    button->m_pressedImage->setVisible(false);
    button->insert(button->m_normalImage);
    button->insert(button->m_pressedImage);
    button->listen();
    return button;
}

std::shared_ptr<PushButton> PushButton::create(const Display& display, std::string id, const ShapeButtonStyle& style)
{
    auto button = std::shared_ptr<PushButton>(new PushButton());
    button->setId(std::move(id));
    button->m_size = { style.width, style.height };
    button->m_fill = style.fill;
    button->m_pressedFill = style.pressedFill;
    button->m_labelColor = style.labelColor;
    button->m_pressedLabelColor = style.pressedLabelColor;

    const bool embossed = style.look == ButtonLook::Embossed;
    // The raised face leaves a strip of its darker edge showing below it; pressing pushes it half way down.
    const double edge = embossed ? std::min(3.0, style.height / 8) : 0;
    if (embossed) {
        auto rim = display.newRect(style.width, style.height, darker(style.fill, 0.72), style.cornerRadius);
        button->insert(rim);
    }
    button->m_faceY = -edge / 2;
    button->m_pressedFaceY = 0;

    button->m_face = display.newGroup();
    button->m_face->setPosition(0, button->m_faceY);
    button->m_faceRect = display.newRect(style.width, style.height - edge, style.fill, style.cornerRadius);
    button->m_faceRect->setId("face");
    if (style.strokeWidth > 0)
        button->m_faceRect->setStroke(style.stroke, style.strokeWidth);
    button->m_face->insert(button->m_faceRect);
    button->m_labelText = display.newText(style.label, style.font, style.fontSize, style.labelColor);
    // With an icon, icon and label sit side by side, centred together.
    const double labelWidth = button->m_labelText->size().width;
    const double iconSpan = style.icon.empty() ? 0 : style.iconSize + style.iconGap;
    const double labelX = iconSpan / 2;
    if (!style.icon.empty()) {
        auto icon = display.newImage(style.icon, style.iconSize, style.iconSize);
        icon->setId("icon");
        icon->setPosition(-(iconSpan + labelWidth) / 2 + style.iconSize / 2, 0);
        button->m_face->insert(icon);
    }
    if (embossed) {
        auto highlight = display.newText(style.label, style.font, style.fontSize, Color::rgb(255, 255, 255, 150));
        highlight->setPosition(labelX, 1);
        button->m_face->insert(highlight);
    }
    button->m_labelText->setPosition(labelX, 0);
    button->m_face->insert(button->m_labelText);
    button->insert(button->m_face);
    button->listen();
    return button;
}

void PushButton::listen()
{
    addTouchListener([this](const TouchEvent& event) { return onTouch(event); });
    // A keyboard can reach every button; a screen marks its way back as the Escape key's.
    setKeyRole(KeyRole::Focusable);
}

std::string PushButton::derivedAccessName() const
{
    return m_labelText ? m_labelText->text() : std::string();
}

Bounds PushButton::hitBounds() const
{
    const Point o = contentOrigin();
    return { o.x - m_size.width / 2, o.y - m_size.height / 2, m_size.width, m_size.height };
}

TouchResult PushButton::onTouch(const TouchEvent& event)
{
    if (event.phase == TouchPhase::Began) {
        // A new press always takes over, so a press lost while the button was hidden cannot jam it.
        m_touch = event.touchId;
        setPressed(true);
        return TouchResult::Claim;
    }
    if (!event.focused || m_touch != event.touchId)
        return TouchResult::Pass;
    switch (event.phase) {
    case TouchPhase::Moved:
        setPressed(hitBounds().contains(event.position));
        break;
    case TouchPhase::Ended: {
        const bool onButton = hitBounds().contains(event.position);
        if (onButton || m_releaseRule == ReleaseRule::AnyEnd)
            release();
        else
            letGo();
        break;
    }
    case TouchPhase::Cancelled:
        if (m_releaseRule == ReleaseRule::AnyEnd)
            release();
        else
            letGo();
        break;
    case TouchPhase::Began:
        break;
    }
    return TouchResult::Claim;
}

void PushButton::letGo()
{
    m_touch.reset();
    setPressed(false);
}

void PushButton::release()
{
    // The handler may take the button off the stage and drop it; it stays alive until the handler is done.
    auto keep = shared_from_this();
    letGo();
    if (m_onRelease)
        m_onRelease(*this);
}

void PushButton::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    if (m_normalImage) {
        m_normalImage->setVisible(!pressed);
        m_pressedImage->setVisible(pressed);
        return;
    }
    m_faceRect->setFill(pressed ? m_pressedFill : m_fill);
    m_labelText->setColor(pressed ? m_pressedLabelColor : m_labelColor);
    m_face->setPosition(0, pressed ? m_pressedFaceY : m_faceY);
}

} // namespace engine
