// The numbrook program: a window on the desktop, or headless play for scripts and screenshots.
#include "app/command_line.h"
#include "app/main.h"
#include "engine/backends/backend_factory.h"
#include "engine/host/harness.h"
#include "engine/host/script_runner.h"
#include "engine/host/window_host.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Starts from a copy of the named profile and replaces only what the command line gave. The lookup
// is dereferenced without a test, so `cl` must come from a parseCommandLine that returned true.
engine::DeviceProfile deviceFor(const app::CommandLine& cl)
{
    engine::DeviceProfile p = *engine::findDeviceProfile(cl.device);
    if (cl.model)
        p.model = *cl.model;
    if (cl.platform)
        p.platform = *cl.platform;
    if (cl.screen) {
        p.screenWidth = cl.screen->first;
        p.screenHeight = cl.screen->second;
    }
    return p;
}

// The shipped files: where --resources says, else beside the program (a build folder), else where an
// installed program keeps them relative to its own folder. Empty when none of these holds them.
std::string resourceDir(const app::CommandLine& cl)
{
    // A folder given by hand is taken as it is, without looking for the question file in it.
    if (!cl.resourceDir.empty())
        return cl.resourceDir;
    const std::filesystem::path bin = engine::programDir();
    if (bin.empty())
        return "";
    std::error_code ec;
    // The question file marks the right folder. Its name is also QuestionStore::kFileName, so the
    // two must change together. Because `ec` is passed, a folder that cannot be examined counts as
    // not found, and the next one is tried instead of an exception leaving the function.
    for (const auto& candidate : { bin / "resources", bin / NUMBROOK_RESOURCES_FROM_BIN })
        if (std::filesystem::exists(candidate / "p1maths.json", ec))
            return candidate.lexically_normal().string();
    return "";
}

int runHeadless(const app::CommandLine& cl, const engine::AppDefinition& definition, engine::HarnessOptions options)
{
    options.echo = engine::Echo::On;
    options.network = engine::NetworkStart::AfterFirstFrame;
    options.epoch = cl.epoch ? *cl.epoch
                             : std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count();
    engine::Harness harness(definition, options);
    // The cast holds because app::definition launches an app::Main; another AppInstance type there
    // would break it.
    auto* main = static_cast<app::Main*>(harness.app());
    if (cl.systemInfo)
        main->utility().systemInfo();
    // The app has been launched by now, so a run without a script is a bare start-up that succeeds
    // unless something throws.
    if (cl.script.empty())
        return 0;
    engine::ScriptOptions scriptOptions;
    scriptOptions.shotsDir = cl.shotsDir;
    if (cl.script == "-")
        return engine::runScript(harness, std::cin, std::cout, std::cerr, scriptOptions);
    std::ifstream in(cl.script);
    if (!in) {
        std::cerr << "numbrook: cannot read the script " << cl.script << "\n";
        return 2;
    }
    return engine::runScript(harness, in, std::cout, std::cerr, scriptOptions);
}

} // namespace

int main(int argc, char** argv)
{
    app::CommandLine cl;
    std::string error;
    if (!app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
        std::cerr << "numbrook: " << error << "\n";
        return 2;
    }
    // Help and the device list come before the search for resources and documents, so they work
    // without either. They come after the whole command line is parsed, so a bad option beside
    // --help still ends with status 2.
    if (cl.help) {
        std::cout << app::helpText(engine::scriptCommandForms());
        return 0;
    }
    if (cl.listDevices) {
        for (const auto& p : engine::deviceProfiles())
            std::cout << p.name << "\t" << p.model << ", " << p.platform << ", " << p.screenWidth << "x"
                      << p.screenHeight << "\t" << p.description << "\n";
        return 0;
    }

    engine::HarnessOptions options;
    options.device = deviceFor(cl);
    options.resourceDir = resourceDir(cl);
    if (options.resourceDir.empty()) {
        std::cerr << "numbrook: cannot find the app's resources; give them with --resources DIR\n";
        return 2;
    }
    options.ads = engine::houseAds(cl.ads);
    options.documentsDir = cl.documentsDir.empty() ? engine::userDataDir("Numbrook", "numbrook") : cl.documentsDir;
    // The error is not read here, since the directory test that follows decides: what matters is
    // that the folder exists, whether it was just made or was there before.
    std::error_code ec;
    std::filesystem::create_directories(options.documentsDir, ec);
    if (options.documentsDir.empty() || !std::filesystem::is_directory(options.documentsDir)) {
        std::cerr << "numbrook: no documents folder; give one with --documents DIR\n";
        return 2;
    }
    const engine::AppDefinition definition = app::definition(cl.settings);

    // What is thrown while the app starts or runs ends with status 1; status 2 stands for options,
    // folders or a script file that cannot be used.
    try {
        if (cl.headless)
            return runHeadless(cl, definition, options);
        engine::WindowOptions window;
        window.device = options.device;
        window.resourceDir = options.resourceDir;
        window.documentsDir = options.documentsDir;
        window.ads = options.ads;
        if (cl.systemInfo)
            window.afterLaunch = [](engine::AppInstance& a) { static_cast<app::Main&>(a).utility().systemInfo(); };
        runInWindow(definition, window);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "numbrook: " << e.what() << (cl.headless ? "" : " (try --headless)") << "\n";
        return 1;
    }
}
