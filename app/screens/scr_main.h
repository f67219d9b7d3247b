// The main menu: a title above two picture buttons, one for each quiz mode.
#pragma once

#include "engine/screens/screen.h"

namespace app {

class Main;

class ScrMain final : public engine::Screen {
public:
    static constexpr const char* kName = "scr_main";

    // The module's first load: from now on every screen that is left loses its view, and the
    // app's generator is seeded with the time.
    explicit ScrMain(Main& main);
    void create(engine::Group& view) override;

private:
    Main& m_main;
};

} // namespace app
