// Builds a dialog window's display objects from a theme at a scale: from top to bottom the title bar (icon
// and title), the message and a row of push buttons, inside a framed, shadowed body that fits them.
#pragma once

#include "engine/display/display.h"
#include "engine/gui/theme.h"
#include "engine/gui/window_spec.h"

#include <cstddef>
#include <functional>

namespace engine {

class WindowBuilder {
public:
    // `width` is the window's in content units; every theme size is drawn at `scale`.
    WindowBuilder(const Display& display, const Theme& theme, double scale, double width);

    // The window, centred on its origin. Its body swallows touches; `onButton` runs with the button's index
    // when a touch that began on that button ends, wherever it ends, or is cancelled.
    GroupPtr build(const WindowSpec& contents, std::function<void(std::size_t index)> onButton) const;

private:
    TextStyle messageStyle(double height) const;
    double messageHeight(const std::string& message) const;
    void addBody(Group& window, double height) const;
    void addTitleBar(Group& window, const WindowSpec& contents, double top) const;
    void addMessage(Group& window, const std::string& message, double top, double height) const;
    void addButtons(Group& window, const WindowSpec& contents, double top,
                    const std::function<void(std::size_t)>& onButton) const;

    const Display& m_display;
    const Theme& m_theme;
    double m_scale;
    double m_width;
    double m_margin;  // The theme's sizes at the window's scale, from here on.
    double m_inner;   // The width inside the margins.
    double m_bar;
    double m_buttonHeight;
    double m_buttonGap;
};

} // namespace engine
