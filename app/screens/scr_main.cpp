// Building the main menu and leaving it for a quiz.
#include "app/screens/scr_main.h"

#include "app/globals.h"
#include "app/myapp.h"
#include "app/screens/scr_exer.h"
#include "app/screens/scr_progress.h"
#include "app/screens/scr_test.h"
#include "app/toggle.h"
#include "engine/core/event_loop.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/screens/screen_manager.h"
#include "engine/widgets/hold_button.h"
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
// The grown-ups' door in the top right corner: small, and opened only by a hold a child does not make by chance.
constexpr double kGrownupsSize = 36;
constexpr double kGrownupsMargin = 8;
constexpr engine::Milliseconds kGrownupsHold = 2000;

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
    m_context.screens.setLeftViews(engine::LeftViews::Discard);
    m_context.random.seed(static_cast<std::uint64_t>(m_context.loop.clock().epochSeconds()));
}

void ScrMain::create(engine::Group& view)
{
    const engine::Display& d = m_context.display;
    const double W = m_context.globals.W;
    const double H = m_context.globals.H;
    m_context.stage.setBackground(engine::Color::rgb(255, 255, 255));
    // The picture covers the content area; beside it the bands continue its sky, as it is halfway down.
    m_context.stage.setBands(engine::Color::rgb(183, 228, 255));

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

    engine::HoldButtonStyle gate;
    gate.image = "images/grownups.png";
    gate.width = kGrownupsSize;
    gate.height = kGrownupsSize;
    gate.holdTime = kGrownupsHold;
    gate.barColor = engine::Color::rgb(76, 82, 151);
    gate.trackColor = engine::Color::rgb(76, 82, 151, 60);
    auto grownups = engine::HoldButton::create(d, m_context.loop, "grownups", gate);
    grownups->setPosition(W - kGrownupsMargin - kGrownupsSize / 2, kGrownupsMargin + kGrownupsSize / 2);
    // A reader's click is a tap, which does nothing here: the name says how it opens.
    grownups->setAccessName("Progress for grown-ups (hold for two seconds)");
    grownups->setOnHeld([this](engine::HoldButton&) {
        m_context.screens.gotoScreen(ScrProgress::kName, engine::ScreenManager::kDefaultFade);
    });
    view.insert(grownups);
}

void ScrMain::addQuizButton(engine::Group& view, const char* id, const char* name,
                            const engine::ImageButtonStyle& style, double y, const char* screen)
{
    auto button = engine::PushButton::create(m_context.display, id, style);
    // The picture's words, for a screen reader.
    button->setAccessName(name);
    button->setPosition(m_context.globals.W / 2, y);
    button->setOnRelease([this, screen](engine::PushButton&) {
        if (m_context.tryInterstitial)
            m_context.tryInterstitial();
        m_context.screens.gotoScreen(screen, engine::ScreenManager::kDefaultFade);
    });
    view.insert(button);
}

} // namespace app
