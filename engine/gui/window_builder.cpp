// The window's layout from the theme's metrics at the window's scale; its buttons are push buttons in the
// theme's look that let go of the window however their touch ends.
#include "engine/gui/window_builder.h"

#include "engine/widgets/push_button.h"

#include <string>

namespace engine {

// Builds a dialog window as one group centred on its own origin, in content units. The constructor
// scales the theme's metrics once; m_inner is computed from m_margin, so m_margin must be declared
// before it in the class. build measures the wrapped message first, because its height is the one
// part the metrics do not give, and then derives the total height and the tops it passes to the
// title bar, the message and the buttons. A released button reports its index, counted from 0,
// through onButton.
WindowBuilder::WindowBuilder(const Display& display, const Theme& theme, double scale, double width)
    : m_display(display)
    , m_theme(theme)
    , m_scale(scale)
    , m_width(width)
    , m_margin(theme.metrics().margin * scale)
    , m_inner(width - 2 * m_margin)
    , m_bar(theme.metrics().titleBarHeight * scale)
    , m_buttonHeight(theme.metrics().buttonHeight * scale)
    , m_buttonGap(theme.metrics().buttonGap * scale)
{
}

// Used both for measuring, with height 0 so that the box fits the lines, and for drawing, with the
// height measured. Sharing font, size and wrap width keeps the line breaks the same in both.
TextStyle WindowBuilder::messageStyle(double height) const
{
    TextStyle style;
    style.font = m_theme.fonts().message;
    style.size = m_theme.metrics().messageSize * m_scale;
    style.color = m_theme.colors().message;
    style.align = TextAlign::Center;
    style.box = Size { m_inner, height };
    return style;
}

double WindowBuilder::messageHeight(const std::string& message) const
{
    const TextLayout measured = m_display.shaper().layout(message, messageStyle(0));
    // The layout is in device pixels: 96 pixels at 2 per unit make 48 content units.
    return measured.height / measured.pixelsPerUnit;
}

GroupPtr WindowBuilder::build(const WindowSpec& contents, std::function<void(std::size_t)> onButton) const
{
    const double message = messageHeight(contents.message);
    const bool hasButtons = !contents.buttons.empty();
    // With margin 10, bar 30, message 48, gap 12 and buttons 28 high, the height is 148 and top is
    // -74. The message then starts at -24 and the buttons at 36, ending at 64, one margin above
    // the lower edge at 74.
    const double height =
        m_margin + m_bar + m_margin + message + (hasButtons ? m_buttonGap + m_buttonHeight : 0) + m_margin;
    const double top = -height / 2;

    auto window = m_display.newGroup();
    window->setId(contents.name);
    // A reader is told it is a dialog and what it says; its texts and buttons follow inside it.
    window->setAccessRole(AccessRole::Dialog);
    window->setAccessName(contents.message);
    // The body swallows its touches: only a button does anything.
    window->addTouchListener([](const TouchEvent&) { return TouchResult::Claim; });
    window->addTapListener([](const TapEvent&) { return true; });

    // The body goes in first, as its rectangles span the whole window and the other parts belong
    // on top.
    addBody(*window, height);
    addTitleBar(*window, contents, top + m_margin);
    const double messageTop = top + m_margin + m_bar + m_margin;
    addMessage(*window, contents.message, messageTop, message);
    if (hasButtons)
        addButtons(*window, contents, messageTop + message + m_buttonGap, onButton);
    return window;
}

void WindowBuilder::addBody(Group& window, double height) const
{
    const ThemeMetrics& m = m_theme.metrics();
    const ThemeColors& c = m_theme.colors();
    // The same size as the frame and shifted only vertically, so it shows just along one edge.
    auto shadow = m_display.newRect(m_width, height, c.shadow, m.cornerRadius * m_scale);
    shadow->setId("shadow");
    shadow->setPosition(0, m.shadowOffset * m_scale);
    window.insert(shadow);

    auto frame = m_display.newRect(m_width, height, c.frame, m.cornerRadius * m_scale);
    frame->setId("frame");
    if (m.strokeWidth > 0)
        frame->setStroke(c.frameStroke, m.strokeWidth * m_scale);
    window.insert(frame);
}

void WindowBuilder::addTitleBar(Group& window, const WindowSpec& contents, double top) const
{
    const ThemeMetrics& m = m_theme.metrics();
    const ThemeColors& c = m_theme.colors();
    // Parts are placed by their centres, hence the half height here and in the methods below.
    const double y = top + m_bar / 2;
    auto bar = m_display.newRect(m_inner, m_bar, c.titleBar, m.titleBarRadius * m_scale);
    bar->setId("titleBar");
    bar->setPosition(0, y);
    window.insert(bar);

    // A titleIcon number the theme does not have gives an empty name, and the bar is drawn without
    // a picture.
    const std::string iconFile = m_theme.iconFile(contents.titleIcon);
    if (!iconFile.empty()) {
        // As far from the bar's left end as from its top and bottom.
        const double icon = m.iconSize * m_scale;
        auto image = m_display.newImage(iconFile, icon, icon);
        image->setId("titleIcon");
        // With m_inner 280, a bar 32 high and an icon of 24, this is -140 + 4 + 12 = -124: the
        // icon's left edge is 4 from the bar's end, the same as the space above and below it.
        image->setPosition(-m_inner / 2 + (m_bar - icon) / 2 + icon / 2, y);
        window.insert(image);
    }

    auto title = m_display.newText(contents.title, m_theme.fonts().title, m.titleSize * m_scale, c.titleText);
    title->setId("title");
    // Centred on the whole bar, whether or not there is an icon.
    title->setPosition(0, y);
    window.insert(title);
}

void WindowBuilder::addMessage(Group& window, const std::string& message, double top, double height) const
{
    auto text = m_display.newText(message, messageStyle(height));
    text->setId("message");
    text->setPosition(0, top + height / 2);
    window.insert(text);
}

void WindowBuilder::addButtons(Group& window, const WindowSpec& contents, double top,
                               const std::function<void(std::size_t)>& onButton) const
{
    const ThemeMetrics& m = m_theme.metrics();
    const ThemeColors& c = m_theme.colors();
    // At least 1, since build calls this only when there are buttons; the width below divides by
    // it.
    const double n = static_cast<double>(contents.buttons.size());
    // The buttons share the inner width equally, with one margin between neighbours: two buttons
    // in 280 with margin 10 are 135 wide each.
    const double width = (m_inner - (n - 1) * m_margin) / n;

    // One style serves all the buttons. The loop must set the label and all three icon fields on
    // every pass, or a button without an icon would inherit the one before it.
    ShapeButtonStyle style;
    style.width = width;
    style.height = m_buttonHeight;
    style.cornerRadius = m.buttonRadius * m_scale;
    style.fill = c.button;
    style.pressedFill = c.buttonPressed;
    style.labelColor = c.buttonText;
    style.pressedLabelColor = c.buttonTextPressed;
    style.font = m_theme.fonts().button;
    style.fontSize = m.buttonTextSize * m_scale;
    style.look = ButtonLook::Flat;

    for (std::size_t i = 0; i < contents.buttons.size(); ++i) {
        const WindowButton& b = contents.buttons[i];
        style.label = b.caption;
        style.icon = m_theme.iconFile(b.icon);
        style.iconSize = style.icon.empty() ? 0 : m.iconSize * m_scale;
        style.iconGap = style.icon.empty() ? 0 : m.iconGap * m_scale;
        // Ids count from 1, while the index passed to onButton counts from 0.
        auto button = PushButton::create(m_display, "button" + std::to_string(i + 1), style);
        // A dialog must never keep the pupil: however the touch on its button ends, the button lets go.
        button->setReleaseRule(ReleaseRule::AnyEnd);
        // Return and Escape answer the dialog as a touch on its button would.
        button->setKeyRole(KeyRole::Cancel);
        // onButton is copied into the callback because the reference is to a parameter of build,
        // which is gone by the time a button is released. An empty function is accepted and makes
        // the release do nothing here.
        button->setOnRelease([onButton, i](PushButton&) {
            if (onButton)
                onButton(i);
        });
        // With the two buttons of 135 above, the centres fall at -72.5 and 72.5, so the row is
        // symmetric about the window's middle.
        button->setPosition(-m_inner / 2 + width / 2 + static_cast<double>(i) * (width + m_margin),
                            top + m_buttonHeight / 2);
        window.insert(button);
    }
}

} // namespace engine
