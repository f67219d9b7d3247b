// Theme loading, the window's layout from the theme's metrics at the window's scale, and its modal layer.
#include "engine/gui/gui_toolkit.h"

#include "engine/host/runtime.h"

#include <cstdlib>
#include <optional>

namespace engine {

namespace {

// "65%" of the content width, or a plain number of content units; nothing when it is neither.
std::optional<double> parseWidth(const std::string& text, double contentWidth)
{
    if (text.empty())
        return std::nullopt;
    const bool percent = text.back() == '%';
    const std::string number = percent ? text.substr(0, text.size() - 1) : text;
    if (number.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !(value > 0))
        return std::nullopt;
    return percent ? contentWidth * value / 100 : value;
}

} // namespace

GuiToolkit::GuiToolkit(Runtime& runtime) : m_runtime(runtime) {}

GuiToolkit::~GuiToolkit()
{
    while (!m_open.empty())
        closeWindow(m_open.begin()->first);
}

bool GuiToolkit::loadTheme(const std::string& name, const std::string& folder)
{
    std::string error;
    auto theme = Theme::load(m_runtime.storage(), m_runtime.images(), folder, error);
    if (!theme) {
        m_runtime.console().print("GUI: cannot load the theme " + name + ": " + error);
        return false;
    }
    m_themes.insert_or_assign(name, std::move(*theme));
    return true;
}

const Theme* GuiToolkit::theme(const std::string& name) const
{
    auto it = m_themes.find(name);
    return it != m_themes.end() ? &it->second : nullptr;
}

bool GuiToolkit::isOpen(const std::string& name) const
{
    return m_open.count(name) != 0;
}

Group* GuiToolkit::window(const std::string& name) const
{
    auto it = m_open.find(name);
    return it != m_open.end() ? it->second.window.get() : nullptr;
}

Rect* GuiToolkit::modalLayer(const std::string& name) const
{
    auto it = m_open.find(name);
    return it != m_open.end() ? it->second.modal.get() : nullptr;
}

bool GuiToolkit::showWindow(const WindowSpec& options)
{
    Console& console = m_runtime.console();
    if (isOpen(options.name)) {
        console.print("GUI: a window named " + options.name + " is already open");
        return false;
    }
    const Theme* look = theme(options.theme);
    if (!look) {
        console.print("GUI: no theme named " + options.theme + " is loaded, window " + options.name + " not shown");
        return false;
    }
    const auto width = parseWidth(options.width, m_runtime.content().width());
    if (!width || !(options.scale > 0)) {
        console.print("GUI: window " + options.name + " has an unusable width or scale");
        return false;
    }

    OpenWindow open;
    Group& layer = m_runtime.stage().layer(Layer::Dialog);
    if (options.modal == Modality::Modal) {
        // Over the whole device screen, bands included; it takes every touch from its first moment,
        // while it is still fading in.
        const Bounds screen = m_runtime.content().visibleBounds();
        open.modal = m_runtime.display().newRect(screen.width, screen.height, Color::rgb(0, 0, 0));
        open.modal->setId("modal");
        open.modal->setAnchor(0, 0);
        open.modal->setPosition(screen.x, screen.y);
        open.modal->addTouchListener([](const TouchEvent&) { return TouchResult::Claim; });
        open.modal->addTapListener([](const TapEvent&) { return true; });
        layer.insert(open.modal);
        open.fade = m_runtime.tweens().fadeAlpha(open.modal, 0, kModalOpacity, kModalFade);
    }
    open.window = buildWindow(options, *look, *width);
    layer.insert(open.window);
    m_open.emplace(options.name, std::move(open));
    return true;
}

void GuiToolkit::closeWindow(const std::string& name)
{
    auto it = m_open.find(name);
    if (it == m_open.end())
        return;
    OpenWindow open = std::move(it->second);
    m_open.erase(it);
    m_runtime.tweens().cancel(open.fade);
    open.window->removeSelf();
    if (open.modal) {
        // Gone from sight at once; it leaves the stage once the input event that closed the window is
        // handled, so that the tap ending that touch cannot fall through to the screen behind.
        open.modal->setAlpha(0);
        RectPtr modal = open.modal;
        m_runtime.loop().after(0, [modal] { modal->removeSelf(); });
    }
}

GroupPtr GuiToolkit::buildWindow(const WindowSpec& options, const Theme& theme, double width)
{
    const Display& display = m_runtime.display();
    const ThemeMetrics& m = theme.metrics();
    const ThemeColors& c = theme.colors();
    const double s = options.scale;

    const double margin = m.margin * s;
    const double inner = width - 2 * margin;
    const double bar = m.titleBarHeight * s;
    const double buttonHeight = m.buttonHeight * s;
    const double buttonGap = m.buttonGap * s;

    TextStyle messageStyle;
    messageStyle.font = theme.fonts().message;
    messageStyle.size = m.messageSize * s;
    messageStyle.color = c.message;
    messageStyle.align = TextAlign::Center;
    messageStyle.box = Size { inner, 0 };
    const TextLayout measured = display.shaper().layout(options.message, messageStyle);
    const double messageHeight = measured.height / measured.pixelsPerUnit;
    messageStyle.box = Size { inner, messageHeight };

    const bool hasButtons = !options.buttons.empty();
    const double height =
        margin + bar + margin + messageHeight + (hasButtons ? buttonGap + buttonHeight : 0) + margin;
    const double top = -height / 2;

    auto window = display.newGroup();
    window->setId(options.name);
    const Bounds screen = m_runtime.content().visibleBounds();
    window->setPosition(screen.x + screen.width / 2, screen.y + screen.height / 2);
    // The body swallows its touches: only a button does anything.
    window->addTouchListener([](const TouchEvent&) { return TouchResult::Claim; });
    window->addTapListener([](const TapEvent&) { return true; });

    auto shadow = display.newRect(width, height, c.shadow, m.cornerRadius * s);
    shadow->setId("shadow");
    shadow->setPosition(0, m.shadowOffset * s);
    window->insert(shadow);

    auto frame = display.newRect(width, height, c.frame, m.cornerRadius * s);
    frame->setId("frame");
    if (m.strokeWidth > 0)
        frame->setStroke(c.frameStroke, m.strokeWidth * s);
    window->insert(frame);

    const double barY = top + margin + bar / 2;
    auto titleBar = display.newRect(inner, bar, c.titleBar, m.titleBarRadius * s);
    titleBar->setId("titleBar");
    titleBar->setPosition(0, barY);
    window->insert(titleBar);

    const std::string iconFile = theme.iconFile(options.titleIcon);
    if (!iconFile.empty()) {
        const double icon = m.iconSize * s;
        auto image = display.newImage(iconFile, icon, icon);
        image->setId("titleIcon");
        image->setPosition(-inner / 2 + (bar - icon) / 2 + icon / 2, barY);
        window->insert(image);
    }

    auto title = display.newText(options.title, theme.fonts().title, m.titleSize * s, c.titleText);
    title->setId("title");
    title->setPosition(0, barY);
    window->insert(title);

    const double messageTop = top + margin + bar + margin;
    auto message = display.newText(options.message, messageStyle);
    message->setId("message");
    message->setPosition(0, messageTop + messageHeight / 2);
    window->insert(message);

    if (hasButtons) {
        const double n = static_cast<double>(options.buttons.size());
        const double buttonWidth = (inner - (n - 1) * margin) / n;
        const double y = messageTop + messageHeight + buttonGap + buttonHeight / 2;
        for (std::size_t i = 0; i < options.buttons.size(); ++i) {
            auto button = buildButton(options.name, options.buttons[i], theme, s, buttonWidth, buttonHeight);
            button->setId("button" + std::to_string(i + 1));
            button->setPosition(-inner / 2 + buttonWidth / 2 + static_cast<double>(i) * (buttonWidth + margin), y);
            window->insert(button);
        }
    }
    return window;
}

GroupPtr GuiToolkit::buildButton(const std::string& name, const WindowButton& button, const Theme& theme, double scale,
                                 double width, double height)
{
    const Display& display = m_runtime.display();
    const ThemeMetrics& m = theme.metrics();
    const ThemeColors& c = theme.colors();

    auto group = display.newGroup();
    auto face = display.newRect(width, height, c.button, m.buttonRadius * scale);
    group->insert(face);

    // Icon and caption side by side, centred together.
    auto caption = display.newText(button.caption, theme.fonts().button, m.buttonTextSize * scale, c.buttonText);
    const std::string iconFile = theme.iconFile(button.icon);
    const double icon = iconFile.empty() ? 0 : m.iconSize * scale;
    const double gap = iconFile.empty() ? 0 : m.iconGap * scale;
    const double captionWidth = caption->size().width;
    const double left = -(icon + gap + captionWidth) / 2;
    if (!iconFile.empty()) {
        auto image = display.newImage(iconFile, icon, icon);
        image->setPosition(left + icon / 2, 0);
        group->insert(image);
    }
    caption->setPosition(left + icon + gap + captionWidth / 2, 0);
    group->insert(caption);

    struct Press {
        std::optional<int> touch;
    };
    auto press = std::make_shared<Press>();
    Rect* faceRect = face.get();
    Text* captionText = caption.get();
    const Color normal = c.button, pressed = c.buttonPressed;
    const Color text = c.buttonText, pressedText = c.buttonTextPressed;
    auto show = [=](bool down) {
        faceRect->setFill(down ? pressed : normal);
        captionText->setColor(down ? pressedText : text);
    };
    group->addTouchListener([this, name, press, show, faceRect](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) {
            press->touch = e.touchId;
            show(true);
            return TouchResult::Claim;
        }
        if (!e.focused || press->touch != e.touchId)
            return TouchResult::Pass;
        if (e.phase == TouchPhase::Moved) {
            show(faceRect->contentBounds().contains(e.position));
            return TouchResult::Claim;
        }
        // Ended wherever the finger is, or cancelled: the window goes. It is held until this handler is
        // done, so that nothing here outlives what it points into.
        press->touch.reset();
        show(false);
        GroupPtr keep;
        if (auto it = m_open.find(name); it != m_open.end())
            keep = it->second.window;
        closeWindow(name);
        return TouchResult::Claim;
    });
    return group;
}

} // namespace engine
