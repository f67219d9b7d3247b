// The main menu: a title above two picture buttons, one for each quiz mode.
#pragma once

#include "app/screens/screen_context.h"
#include "engine/screens/screen.h"

namespace engine {
struct ImageButtonStyle;
}

namespace app {

class ScrMain final : public engine::Screen {
public:
    static constexpr const char* kName = "scr_main";

    // The module's first load: from now on every screen that is left loses its view, and the
    // app's generator is seeded with the time.
    explicit ScrMain(const ScreenContext& context);
    void create(engine::Group& view) override;

private:
    // A picture button, centred, that leads to a quiz screen; `name` is what a screen reader calls it.
    void addQuizButton(engine::Group& view, const char* id, const char* name, const engine::ImageButtonStyle& style,
                       double y, const char* screen);

    ScreenContext m_context;
};

} // namespace app
