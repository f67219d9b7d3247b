// Theme loading, opening and closing windows, and their modal layer.
#include "engine/gui/gui_toolkit.h"

#include "engine/core/console.h"
#include "engine/core/event_loop.h"
#include "engine/display/content_area.h"
#include "engine/display/display.h"
#include "engine/display/image_files.h"
#include "engine/display/stage.h"
#include "engine/gui/window_builder.h"
#include "engine/storage/storage.h"

#include <algorithm>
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
    // The whole text must be a number: "65px" stops strtod early and is refused. Writing the test
    // as !(value > 0) turns away NaN along with zero and negatives.
    if (end != number.c_str() + number.size() || !(value > 0))
        return std::nullopt;
    // "65%" of a content width of 320 gives 208; a plain "208" gives the same without looking at
    // the content.
    return percent ? contentWidth * value / 100 : value;
}

} // namespace

GuiToolkit::GuiToolkit(const GuiServices& services) : m_services(services) {}

// Closing goes through the tweens, the stage objects and the loop, so the services must outlive
// the toolkit.
GuiToolkit::~GuiToolkit()
{
    while (!m_open.empty())
        closeWindow(m_open.begin()->first);
}

bool GuiToolkit::loadTheme(const std::string& name, const std::string& folder)
{
    std::string error;
    auto theme = Theme::load(m_services.storage(), m_services.images(), folder, error);
    if (!theme) {
        m_services.console().print("GUI: cannot load the theme " + name + ": " + error);
        return false;
    }
    // Loading a name again replaces its theme in place: pointers handed out by theme() stay valid
    // but show the new look. A failed load returns earlier and leaves the old theme as it was.
    m_themes.insert_or_assign(name, std::move(*theme));
    return true;
}

const Theme* GuiToolkit::theme(const std::string& name) const
{
    auto it = m_themes.find(name);
    return it != m_themes.end() ? &it->second : nullptr;
}

std::vector<std::string> GuiToolkit::fontNames() const
{
    std::vector<std::string> names;
    // Themes come in the order of their names, and a font keeps the place where it was first met.
    for (const auto& [name, theme] : m_themes)
        for (const std::string* font : { &theme.fonts().title, &theme.fonts().message, &theme.fonts().button })
            if (std::find(names.begin(), names.end(), *font) == names.end())
                names.push_back(*font);
    return names;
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
    Console& console = m_services.console();
    if (isOpen(options.name)) {
        console.print("GUI: a window named " + options.name + " is already open");
        return false;
    }
    // Points into m_themes and is needed only while the window is being built.
    const Theme* look = theme(options.theme);
    if (!look) {
        console.print("GUI: no theme named " + options.theme + " is loaded, window " + options.name + " not shown");
        return false;
    }
    const auto width = parseWidth(options.width, m_services.content().width());
    if (!width || !(options.scale > 0)) {
        console.print("GUI: window " + options.name + " has an unusable width or scale");
        return false;
    }

    // Every refusal lies above this point, so a refused call has put nothing on the stage. Without
    // a modal layer, open.modal stays null and open.fade stays 0.
    OpenWindow open;
    Group& layer = m_services.stage().layer(Layer::Dialog);
    if (options.modal == Modality::Modal) {
        open.modal = buildModalLayer();
        layer.insert(open.modal);
        open.fade = m_services.tweens().fadeAlpha(open.modal, 0, kModalOpacity, kModalFade);
    }
    const WindowBuilder builder(m_services.display(), *look, options.scale, *width);
    const std::string name = options.name;
    // The name is captured by copy because the callback outlives this call and the caller's
    // options. The button's index is ignored: whichever button is released closes the window.
    open.window = builder.build(options, [this, name](std::size_t) { closeWindow(name); });
    const Bounds screen = m_services.content().visibleBounds();
    // The builder lays its parts out around (0, 0), so the group goes to the middle of the visible
    // area: bounds with x = -40 and width 400 give x = 160.
    open.window->setPosition(screen.x + screen.width / 2, screen.y + screen.height / 2);
    layer.insert(open.window);
    m_open.emplace(options.name, std::move(open));
    return true;
}

RectPtr GuiToolkit::buildModalLayer()
{
    // Over the whole device screen, bands included; it takes every touch from its first moment, while it is
    // still fading in.
    const Bounds screen = m_services.content().visibleBounds();
    RectPtr modal = m_services.display().newRect(screen.width, screen.height, Color::rgb(0, 0, 0));
    modal->setId("modal");
    // With the anchor at 0, 0 the position below is the rectangle's corner, not its centre.
    modal->setAnchor(0, 0);
    modal->setPosition(screen.x, screen.y);
    modal->addTouchListener([](const TouchEvent&) { return TouchResult::Claim; });
    modal->addTapListener([](const TapEvent&) { return true; });
    return modal;
}

void GuiToolkit::closeWindow(const std::string& name)
{
    auto it = m_open.find(name);
    if (it == m_open.end())
        return;
    OpenWindow open = std::move(it->second);
    // The name may be a reference to this entry's own key, as it is when the destructor calls, so
    // it must not be read after the erase.
    m_open.erase(it);
    // Must come before the alpha is set to 0 below: a fade still running would raise it again on
    // the next loop pass. For a window without a modal layer the id is 0, which Tweens never hands
    // out, so the call does nothing.
    m_services.tweens().cancel(open.fade);
    open.window->removeSelf();
    if (open.modal) {
        // Gone from sight at once; it leaves the stage once the input event that closed the window is
        // handled, so that the tap ending that touch cannot fall through to the screen behind.
        open.modal->setAlpha(0);
        RectPtr modal = open.modal;
        // The callback holds the layer itself and not the toolkit, so it keeps the layer alive
        // until then and still works if the toolkit has been destroyed.
        m_services.loop().after(0, [modal] { modal->removeSelf(); });
    }
}

} // namespace engine
