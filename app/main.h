// Start-up: from launch to the first screen. It sets the application-wide values, fills the shared context
// and owns the modules of this launch for as long as the app runs.
#pragma once

#include "app/ads/ad_placement.h"
#include "app/bank/question_download.h"
#include "app/bank/question_store.h"
#include "app/globals.h"
#include "app/myapp.h"
#include "app/results/results_file.h"
#include "app/settings.h"
#include "app/utility.h"
#include "engine/host/app.h"
#include "engine/core/random.h"

#include <cstddef>
#include <memory>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

class Main final : public engine::AppInstance {
public:
    Main(engine::Runtime& runtime, const Settings& settings);
    ~Main() override;

    engine::Runtime& runtime() { return m_runtime; }
    MyApp& myApp() { return m_myApp; }
    Globals& globals() { return m_globals; }
    const Utility& utility() const { return m_utility; }
    engine::Random& random() { return m_random; }
    const QuestionStore& store() const { return m_store; }
    // The ad placements; the navigation buttons call ads().tryInterstitial().
    AdPlacement& ads() { return m_ads; }
    QuestionDownload& download() { return m_download; }

private:
    void startUp();
    void registerScreens();

    engine::Runtime& m_runtime;
    Settings m_settings;
    MyApp m_myApp;
    Globals m_globals;
    Utility m_utility;
    engine::Random m_random;
    QuestionStore m_store;
    AdPlacement m_ads;
    QuestionDownload m_download;
    ResultsFile m_results;
};

// Numbrook as the engine launches it.
engine::AppDefinition definition(const Settings& settings);

} // namespace app
