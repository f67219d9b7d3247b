// Numbrook in a browser page. The address's query parameters stand in for the command line: device=NAME
// (a built-in device instead of the browser's own), ads=live|fail|slow|off, read=auto|tap|off, epoch=N (fixes the seed),
// system-info (writes the diagnostics), server=URL (default: the page's own origin).
#include "app/command_line.h"
#include "app/main.h"
#include "engine/host/web_host.h"

#include <cstdio>

namespace {

// Each parameter is read on its own, so one that is not usable is reported and the rest still count.
bool readParameter(const std::string& key, const std::string& value, app::CommandLine& into, std::string& error)
{
    static const char* const kKnown[] = { "device", "ads", "read", "epoch", "system-info", "server" };
    bool known = false;
    for (const char* k : kKnown)
        known = known || key == k;
    if (!known) {
        error = "unknown parameter '" + key + "'";
        return false;
    }
    // "read" is the page's short name for --read-aloud.
    std::vector<std::string> args { "--" + (key == "read" ? std::string("read-aloud") : key) };
    if (key != "system-info")
        args.push_back(value);
    app::CommandLine one;
    if (!app::parseCommandLine(args, one, error))
        return false;
    if (key == "device")
        into.device = one.device;
    else if (key == "ads")
        into.ads = one.ads;
    else if (key == "read")
        into.settings.readAloud = one.settings.readAloud;
    else if (key == "epoch")
        into.epoch = one.epoch;
    else if (key == "system-info")
        into.systemInfo = true;
    else if (key == "server")
        into.settings.serverUrl = one.settings.serverUrl;
    return true;
}

} // namespace

int main()
{
    app::CommandLine cl;
    cl.device.clear();
    cl.settings.serverUrl = engine::pageOrigin();
    for (const auto& [key, value] : engine::pageParameters()) {
        std::string error;
        if (!readParameter(key, value, cl, error))
            std::fprintf(stderr, "numbrook: %s\n", error.c_str());
    }

    engine::PageOptions options;
    options.device = cl.device.empty() ? engine::pageDevice() : *engine::findDeviceProfile(cl.device);
    options.ads = engine::houseAds(cl.ads);
    options.epoch = cl.epoch;
    if (cl.systemInfo)
        options.afterLaunch = [](engine::AppInstance& a) { static_cast<app::Main&>(a).utility().systemInfo(); };
    engine::runInPage(app::definition(cl.settings), options);
    return 0;
}
