// Making a toggle, its faces and its touch area, and flipping it.
#include "app/toggle.h"

#include "engine/display/display.h"
#include "engine/display/font_library.h"

#include <algorithm>
#include <stdexcept>

namespace app {

namespace {

const ToggleColor kWhite { 255, 255, 255 };

enum class Side { On, Off };

// A sized image when both sizes are given, else the text when there is one, else the image at its own size.
engine::DisplayPtr buildFace(const engine::Display& display, const ToggleParams& p, Side side, ToggleColor color,
                             const std::string& font, double textSize)
{
    const bool on = side == Side::On;
    const std::optional<std::string>& file = on ? p.on : p.off;
    const std::optional<double>& width = on ? p.onWidth : p.offWidth;
    const std::optional<double>& height = on ? p.onHeight : p.offHeight;
    const std::optional<std::string>& text = on ? p.onText : p.offText;
    if (width && height)
        return display.newImage(file.value_or(""), *width, *height);
    if (text)
        return display.newText(*text, font, textSize, engine::Color::rgb(color[0], color[1], color[2]));
    return display.newImage(file.value_or(""));
}

engine::Size sizeOf(const engine::DisplayObject& object)
{
    const engine::Bounds b = object.localBounds();
    return { b.width, b.height };
}

const engine::Color kClear { 0, 0, 0, 0 };

} // namespace

bool Toggle::isOn(const nlohmann::json& value)
{
    // Off only for a value whose text form is "false".
    const bool isFalse = (value.is_boolean() && !value.get<bool>()) || (value.is_string() && value == "false");
    return !isFalse;
}

std::shared_ptr<Toggle> Toggle::New(const engine::Display& display, std::optional<ToggleParams> params)
{
    if (!params)
        throw std::invalid_argument("You must supply parameters to make a new Toggle");

    std::shared_ptr<Toggle> toggle(new Toggle(std::move(*params)));
    const ToggleParams& p = toggle->m_params;
    toggle->m_state = isOn(p.state);

    const std::string font = p.font.value_or(engine::kSystemFont);
    const double textSize = p.textSize.value_or(engine::TextStyle {}.size);
    const ToggleColor onColor = p.textColorOn.value_or(kWhite);
    const ToggleColor offColor = p.textColorOff.value_or(onColor);
    toggle->m_onFace = buildFace(display, p, Side::On, onColor, font, textSize);
    toggle->m_offFace = buildFace(display, p, Side::Off, offColor, font, textSize);
    toggle->m_onFace->setPosition(0, 0);
    toggle->m_offFace->setPosition(0, 0);

    toggle->insert(toggle->m_onFace);
    const bool onIsText = toggle->m_onFace->kind() == engine::Kind::Text;
    if (!onIsText && toggle->m_offFace->kind() == engine::Kind::Text) {
        // Texts take no touches here, so without this an off toggle of this kind could never be turned on.
        const engine::Size size = sizeOf(*toggle->m_offFace);
        toggle->m_offHitBox = display.newRect(size.width, size.height, kClear);
        toggle->m_offHitBox->setPosition(0, 0);
        toggle->insert(toggle->m_offHitBox);
    }
    toggle->insert(toggle->m_offFace);
    toggle->showFaces();

    Toggle* self = toggle.get();
    auto onTouch = [self](const engine::TouchEvent& event) { return self->touch(event); };
    if (onIsText) {
        // Wider and flatter than the texts, and a little lower, where a finger lands on a line of text.
        const engine::Size onSize = sizeOf(*toggle->m_onFace);
        const engine::Size offSize = sizeOf(*toggle->m_offFace);
        toggle->m_touchArea = display.newGroup();
        for (const engine::Size& size : { onSize, offSize })
            toggle->m_touchArea->insert(display.newRect(1.25 * size.width, 0.6 * size.height, kClear));
        const double areaHeight = 0.6 * std::max(onSize.height, offSize.height);
        toggle->m_touchArea->setPosition(0, 0.2 * areaHeight);
        toggle->m_touchArea->addTouchListener(onTouch);
        toggle->insert(toggle->m_touchArea);
    } else {
        toggle->addTouchListener(onTouch);
    }
    return toggle;
}

void Toggle::setState(const nlohmann::json& value, FireCallback fire)
{
    m_state = isOn(value);
    showFaces();
    if (fire == FireCallback::Yes)
        this->fire();
}

engine::TouchResult Toggle::touch(const engine::TouchEvent& event)
{
    if (event.phase == engine::TouchPhase::Began) {
        m_state = !m_state;
        showFaces();
        fire();
    }
    // The touch goes on to whatever lies beneath.
    return engine::TouchResult::Pass;
}

void Toggle::showFaces()
{
    m_onFace->setVisible(m_state);
    m_offFace->setVisible(!m_state);
    if (m_offHitBox)
        m_offHitBox->setVisible(!m_state);
}

void Toggle::fire()
{
    if (m_params.callback) {
        // The callback may drop the last reference to the toggle.
        auto keep = shared_from_this();
        m_params.callback(*this);
    }
}

} // namespace app
