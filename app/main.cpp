// The start-up sequence, in its fixed order; later steps rely on what earlier ones set.
#include "app/main.h"

#include "app/config.h"
#include "engine/core/runtime.h"

namespace app {

// The build sets NUMBROOK_SERVER_URL (a CMake cache variable of the same name).
std::string defaultServerUrl()
{
    return NUMBROOK_SERVER_URL;
}

Main::Main(engine::Runtime& runtime, const Settings& settings)
    : m_runtime(runtime)
    , m_settings(settings)
    , m_utility(runtime)
    , m_store(m_utility, runtime.storage())
    , m_download(runtime, m_myApp, m_store, settings.serverUrl)
{
    startUp();
}

Main::~Main() = default;

void Main::startUp()
{
    // 1. The app takes the whole screen.
    m_runtime.setStatusBar(engine::StatusBar::Hidden);

    // 3. No questions until a quiz loads them or a download brings them.
    m_myApp.math_query_list = nlohmann::json::array();

    // 5. The content size chosen by the display configuration.
    const engine::ContentArea& content = m_runtime.content();
    m_globals.W = content.width();
    m_globals.H = content.height();

    // 6. The tablet test.
    m_globals.isTablet = isTabletScreen(content);
    m_globals.GUIScale = m_globals.isTablet ? 0.7 : 1;

    // 7. The message dialog's theme.
    m_globals.theme = "theme_5";

    // 8. Per-platform settings.
    const bool android = m_runtime.device().platform() == "Android";
    m_myApp.font = android ? "Droid Sans" : "HelveticaNeue-Light";
    m_myApp.fontBold = android ? "Droid Sans Bold" : "HelveticaNeue";

    // 10. The working copy of the question file exists from here on.
    m_store.seed();

    // 11. Ask the question server for the current list; its answer comes as a later event.
    m_download.send();

    // 12.
    m_runtime.console().print("myApp.math_query_list:\t" + std::to_string(m_myApp.math_query_list.size()));
}

engine::AppDefinition definition(const Settings& settings)
{
    engine::AppDefinition app;
    app.title = "Numbrook";
    app.configure = [](const engine::Device& device) { return config(device); };
    app.launch = [settings](engine::Runtime& runtime) -> std::unique_ptr<engine::AppInstance> {
        return std::make_unique<Main>(runtime, settings);
    };
    return app;
}

} // namespace app
