// What an app asks of a dialog window: its name, theme, width, scale, title, message and buttons.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class Modality { Modal, Modeless };

struct WindowButton {
    int icon { 0 };  // Number in the theme's icon set; 0 for none.
    std::string caption;
};

struct WindowSpec {
    std::string name;  // One open window per name.
    Modality modal { Modality::Modal };
    std::string theme;
    // "65%": a share of the content width, whatever the scale; a plain number is content units.
    std::string width { "65%" };
    // The frame, texts, icons and buttons are drawn at this times the theme's sizes.
    double scale { 1 };
    int titleIcon { 0 };
    std::string title;
    std::string message;  // "\n" breaks a line; long lines wrap between words.
    std::vector<WindowButton> buttons;
};

} // namespace engine
