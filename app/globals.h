// The application-wide values that start-up sets once and every module reads by name.
#pragma once

#include <string>

namespace engine {
class GuiToolkit;
}

namespace app {

struct Globals {
    // The content width and height (`_W` and `_H`).
    double W { 0 };
    double H { 0 };
    bool isTablet { false };
    // The drawing scale of the message dialog: 0.7 on a tablet, else 1.
    double GUIScale { 1 };
    // The GUI controls toolkit, with the dialog theme loaded.
    engine::GuiToolkit* GUI { nullptr };
    // The theme the message dialog uses.
    std::string theme;
    std::string bannerUnitID;
};

} // namespace app
