// Building the main menu and leaving it for a quiz.
#include "app/screens/scr_main.h"

#include "app/globals.h"
#include "app/myapp.h"
#include "app/screens/scr_exer.h"
#include "app/screens/scr_test.h"
#include "app/toggle.h"
#include "engine/core/random.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"
#include "engine/widgets/push_button.h"

namespace app {

namespace {

constexpr engine::Size kButtonSize { 220, 50 };
// The background reaches 130 beyond the top edge and 70 beyond the bottom edge of the content area.
constexpr double kBackgroundOverhang = 200;
constexpr double kBackgroundRise = 30;
// The exercise button sits a little below the centre; the test button follows, centre to centre.
constexpr double kExerciseButtonDrop = 10;
constexpr double kButtonDistance = 70;
constexpr double kTitleAboveButtons = 80;
constexpr double kTitleWidth = 300;
constexpr double kTitleSize = 20;

// A picture button: the normal picture, and the one it shows while held.
engine::ImageButtonStyle pictureStyle(const char* image, const char* pressedImage)
{
    engine::ImageButtonStyle style;
    style.image = image;
    style.pressedImage = pressedImage;
    style.width = kButtonSize.width;
    style.height = kButtonSize.height;
    return style;
}

} // namespace

ScrMain::ScrMain(const ScreenContext& context) : m_context(context)
{
    engine::Runtime& rt = m_context.runtime;
    rt.screens().setLeftViews(engine::LeftViews::Discard);
    m_context.random.seed(static_cast<std::uint64_t>(rt.clock().epochSeconds()));
}

void ScrMain::create(engine::Group& view)
{
    engine::Runtime& rt = m_context.runtime;
    const engine::Display& d = rt.display();
    const double W = m_context.globals.W;
    const double H = m_context.globals.H;
    rt.stage().setBackground(engine::Color::rgb(255, 255, 255));

    auto background = d.newImage("images/marhs_bg.png", W, H + kBackgroundOverhang);
    background->setPosition(W / 2, H / 2 - kBackgroundRise);
    view.insert(background);

    const double buttonY = H / 2 + kExerciseButtonDrop;
    addQuizButton(view, "exercise", "Exercise", pictureStyle("button/btn_exec.png", "button/btn_exec_ovr.png"),
                  buttonY, ScrExer::kName);
    addQuizButton(view, "test", "Test", pictureStyle("button/btn_test.png", "button/btn_test_ovr.png"),
                  buttonY + kButtonDistance, ScrTest::kName);

    engine::TextStyle titleStyle;
    titleStyle.font = m_context.myApp.font;
    titleStyle.size = kTitleSize;
    titleStyle.box = engine::Size { kTitleWidth, 0 };
    auto title = d.newText("Numbrook Practice Questions and Test", titleStyle);
    title->setPosition(W / 2, buttonY - kTitleAboveButtons);
    title->setAccessRole(engine::AccessRole::Heading);
    view.insert(title);
}

void ScrMain::addQuizButton(engine::Group& view, const char* id, const char* name,
                            const engine::ImageButtonStyle& style, double y, const char* screen)
{
    auto button = engine::PushButton::create(m_context.runtime.display(), id, style);
    // The picture's words, for a screen reader.
    button->setAccessName(name);
    button->setPosition(m_context.globals.W / 2, y);
    button->setOnRelease([this, screen](engine::PushButton&) {
        if (m_context.tryInterstitial)
            m_context.tryInterstitial();
        m_context.runtime.screens().gotoScreen(screen, engine::ScreenManager::kDefaultFade);
    });
    view.insert(button);
}

} // namespace app
