// Building the main menu and leaving it for a quiz.
#include "app/screens/scr_main.h"

#include "app/main.h"
#include "app/screens/scr_exer.h"
#include "app/screens/scr_test.h"
#include "app/toggle.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"
#include "engine/widgets/push_button.h"

namespace app {

ScrMain::ScrMain(Main& main) : m_main(main)
{
    engine::Runtime& rt = m_main.runtime();
    rt.screens().setLeftViews(engine::LeftViews::Discard);
    m_main.random().seed(static_cast<std::uint64_t>(rt.clock().epochSeconds()));
}

void ScrMain::create(engine::Group& view)
{
    engine::Runtime& rt = m_main.runtime();
    const engine::Display& d = rt.display();
    const double W = m_main.globals().W;
    const double H = m_main.globals().H;
    rt.stage().setBackground(engine::Color::rgb(255, 255, 255));

    // Reaches 130 beyond the top edge and 70 beyond the bottom edge of the content area.
    auto background = d.newImage("images/marhs_bg.png", W, H + 200);
    background->setPosition(W / 2, H / 2 - 30);
    view.insert(background);

    auto go = [this](const char* screen) {
        return [this, screen](engine::PushButton&) {
            m_main.ads().tryInterstitial();
            m_main.runtime().screens().gotoScreen(screen, engine::ScreenManager::kDefaultFade);
        };
    };
    const double buttonY = H / 2 + 10;
    auto exercise = engine::PushButton::create(
        d, "exercise", engine::ImageButtonStyle { "button/btn_exec.png", "button/btn_exec_ovr.png", 220, 50 });
    exercise->setPosition(W / 2, buttonY);
    exercise->setOnRelease(go(ScrExer::kName));
    view.insert(exercise);

    auto test = engine::PushButton::create(
        d, "test", engine::ImageButtonStyle { "button/btn_test.png", "button/btn_test_ovr.png", 220, 50 });
    test->setPosition(W / 2, buttonY + 70);
    test->setOnRelease(go(ScrTest::kName));
    view.insert(test);

    engine::TextStyle titleStyle;
    titleStyle.font = m_main.myApp().font;
    titleStyle.size = 20;
    titleStyle.box = engine::Size { 300, 0 };
    auto title = d.newText("Numbrook Practice Questions and Test", titleStyle);
    title->setPosition(W / 2, buttonY - 80);
    view.insert(title);
}

} // namespace app
