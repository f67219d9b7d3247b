// The start-up sequence, in its fixed order; later steps rely on what earlier ones set.
#include "app/main.h"

#include "app/ads/ad_settings.h"
#include "app/config.h"
#include "app/screens/question_source.h"
#include "app/screens/scr_exer.h"
#include "app/screens/scr_main.h"
#include "app/screens/scr_progress.h"
#include "app/screens/scr_test.h"
#include "app/screens/screen_context.h"
#include "engine/audio/audio.h"
#include "engine/host/runtime.h"
#include "engine/gui/gui_toolkit.h"
#include "engine/screens/screen_manager.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace app {

namespace {
// The message dialog's theme, shipped in resources/themes/ under the same name.
constexpr const char* kDialogTheme = "theme_5";
// After the menu's fade-in, while a pupil is still finding the buttons.
constexpr engine::Milliseconds kSpeechWarmUp = 600;

// The fonts of the app's own texts on a platform: the regular and the bold.
std::pair<std::string, std::string> textFonts(const std::string& platform)
{
    if (platform == "Android")
        return { "Droid Sans", "Droid Sans Bold" };
    return { "HelveticaNeue-Light", "HelveticaNeue" };
}
} // namespace

Main::Main(engine::Runtime& runtime, const Settings& settings)
    : m_runtime(runtime)
    , m_settings(settings)
    , m_utility(runtime.storage(), runtime.console(), runtime.content(), runtime.device())
    , m_store(m_utility, runtime.storage(), settings.questionFileBytes)
    , m_ads(m_myApp, m_globals, m_random)
    , m_download(runtime.http(), runtime.console(), m_myApp, m_store, settings.serverUrl)
    , m_results(runtime.storage(), runtime.console(), [&runtime] { return runtime.clock().epochSeconds(); })
{
    startUp();
}

Main::~Main()
{
    // The screens hold on to this launch's modules; they go first.
    m_runtime.screens().clear();
    // A question file may still be read off the event thread, from the store that goes with this launch.
    m_runtime.worker().waitIdle();
}

void Main::startUp()
{
    // 1. The app takes the whole screen.
    m_runtime.setStatusBar(engine::StatusBar::Hidden);

    // 2. The screens the app is made of, and the ad SDK's handle, before any setting is chosen.
    registerScreens();
    m_myApp.ads = &m_runtime.ads();

    // 3. No questions until a quiz loads them or a download brings them.
    m_myApp.math_query_list = std::make_shared<const QuestionList>();

    // 4. The GUI toolkit and the message dialog's theme, loaded once for the run.
    m_globals.GUI = &m_runtime.gui();
    m_globals.GUI->loadTheme(kDialogTheme, std::string("themes/") + kDialogTheme + "/");

    // 5. The content size chosen by the display configuration.
    const engine::ContentArea& content = m_runtime.content();
    m_globals.W = content.width();
    m_globals.H = content.height();

    // 6. The tablet test.
    m_globals.isTablet = isTabletScreen(content);
    m_globals.GUIScale = m_globals.isTablet ? 0.7 : 1;

    // 7. The message dialog's theme.
    m_globals.theme = kDialogTheme;

    // 8. Per-platform settings.
    std::tie(m_myApp.font, m_myApp.fontBold) = textFonts(m_runtime.device().platform());
    const AdSettings adSettings = adSettingsFor(m_runtime.device().platform());
    m_myApp.appID = adSettings.appID;
    m_globals.bannerUnitID = adSettings.bannerUnitID;
    m_myApp.interstitialUnitID = adSettings.interstitialUnitID;

    // 9. The message dialog; theme and scale are read at each call.
    m_myApp.ShowAlert = [this](const std::string& message) {
        engine::WindowSpec alert;
        alert.name = "WIN_ALERT1";
        alert.modal = engine::Modality::Modal;
        alert.theme = m_globals.theme;
        alert.width = "65%";
        alert.scale = m_globals.GUIScale;
        alert.titleIcon = 14;
        alert.title = "Numbrook Practice";
        alert.message = message;
        engine::WindowButton okay;
        okay.icon = 15;
        okay.caption = "Okay";
        alert.buttons = { okay };
        m_globals.GUI->showWindow(alert);
    };

    // 10. The working copy of the question file exists from here on.
    m_store.seed();

    // 11. Ask the question server for the current list; its answer comes as a later event.
    m_download.send();

    // 12.
    m_runtime.console().print("myApp.math_query_list:\t" + std::to_string(m_myApp.math_query_list->size()));

    // 13. The SDK reports the end of its start later, through the listener, which then requests the ads.
    m_myApp.ads->init(m_myApp.appID, engine::AdTestMode::Off, AdPlacement::requestConfig(), m_ads.listener());

    // 14. The main menu.
    m_runtime.screens().gotoScreen(ScrMain::kName, engine::ScreenManager::kDefaultFade);

    // Speech (the device, the voice) is set up while the menu stands still after its fade, so that neither
    // the frames of the first quiz nor its first reading wait for it.
    if (m_settings.readAloud != ReadAloud::Off) {
        engine::Audio& audio = m_runtime.audio();
        m_runtime.loop().after(kSpeechWarmUp, [&audio] { audio.prepare(); });
    }
}

void Main::registerScreens()
{
    // What the screens use of this launch; each screen is made when it is first entered.
    ScreenContext context(m_runtime.display(), m_runtime.stage(), m_runtime.screens(), m_runtime.loop(),
                          m_runtime.console(), m_runtime.audio(), m_myApp, m_globals, m_utility, m_random);
    context.tryInterstitial = [this] { m_ads.tryInterstitial(); };
    context.questions = questionsFromStore(m_store, m_runtime.console(), m_runtime.worker());
    context.readAloud = m_settings.readAloud;
    context.results = &m_results;

    engine::ScreenManager& screens = m_runtime.screens();
    screens.registerScreen(ScrMain::kName, [context] { return std::make_unique<ScrMain>(context); });
    screens.registerScreen(ScrExer::kName, [context] { return std::make_unique<ScrExer>(context); });
    screens.registerScreen(ScrTest::kName, [context] { return std::make_unique<ScrTest>(context); });
    screens.registerScreen(ScrProgress::kName, [context] { return std::make_unique<ScrProgress>(context); });
}

engine::AppDefinition definition(const Settings& settings)
{
    engine::AppDefinition app;
    app.title = "Numbrook";
    app.version = "1.0";
    app.program = "numbrook";
    app.configure = [](const engine::Device& device) { return config(device); };
    app.launch = [settings](engine::Runtime& runtime) -> std::unique_ptr<engine::AppInstance> {
        return std::make_unique<Main>(runtime, settings);
    };
    // The menu's title and buttons are in the regular font.
    app.firstFonts = [](const std::string& platform) { return std::vector<std::string> { textFonts(platform).first }; };
    return app;
}

} // namespace app
