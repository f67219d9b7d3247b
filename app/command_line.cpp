// Parsing the program's options; every option that takes a value takes the next word.
#include "app/command_line.h"

#include "engine/device/device_profile.h"

#include <sstream>

namespace app {

namespace {

bool parseScreen(const std::string& text, std::pair<int, int>& out)
{
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    try {
        std::size_t a = 0, b = 0;
        const int w = std::stoi(text.substr(0, x), &a);
        const int h = std::stoi(text.substr(x + 1), &b);
        if (a != x || b != text.size() - x - 1 || w <= 0 || h <= 0 || w > 16384 || h > 16384)
            return false;
        out = { w, h };
        return true;
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace

std::string helpText()
{
    std::ostringstream s;
    s << "Usage: numbrook [options]\n"
         "\n"
         "Numbrook: maths practice for first graders. Opens a window showing the chosen device's screen.\n"
         "\n"
         "Options:\n"
         "  --device NAME      the device to simulate (default " << engine::defaultDeviceName() << "); see --list-devices\n"
         "  --model TEXT       override the device's model name\n"
         "  --platform NAME    override the device's platform (Android, iOS)\n"
         "  --screen WxH       override the device's screen size in pixels, held in portrait\n"
         "  --documents DIR    the app's writable documents folder (default: the per-user data folder)\n"
         "  --resources DIR    the app's shipped files (default: the build's resources)\n"
         "  --list-devices     list the simulated devices and exit\n"
         "  --headless         no window: offscreen drawing and a clock that only the script moves\n"
         "  --script FILE|-    with --headless: play a script from FILE or standard input\n"
         "  --shots DIR        with --headless: where screenshots with relative names go (default .)\n"
         "  --epoch N          with --headless: the wall-clock time in seconds since 1970 (default: now)\n"
         "  --ads MODE         how the desktop ad network behaves: live (default), fail (every ad fails to load),\n"
         "                     slow (ten times slower), off (never starts)\n"
         "  --server URL       the question server's base address, scheme and host (default " << defaultServerUrl() << ")\n"
         "  --system-info      write the display and device diagnostics after start-up\n"
         "  --help             show this text\n"
         "\n"
         "Script lines: wait MS | tap X Y | down X Y | move X Y | up X Y | tap-text \"TEXT\" | tap-image PATH\n"
         "              shot FILE.png | dump | settle | quit | expect-text \"TEXT\" | expect-no-text \"TEXT\"\n"
         "              expect-console \"LINE\" | expect-console-count N \"LINE\" | expect-image PATH\n"
         "              expect-no-image PATH | expect-id ID | expect-no-id ID | expect-speech \"TEXT\"\n"
         "              (coordinates in content units; # starts a comment)\n";
    return s.str();
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error)
{
    out.device = engine::defaultDeviceName();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--list-devices") {
            out.listDevices = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--system-info") {
            out.systemInfo = true;
        } else if (a == "--device") {
            if (!value(out.device))
                return false;
            if (!engine::findDeviceProfile(out.device)) {
                error = "unknown device '" + out.device + "' (see --list-devices)";
                return false;
            }
        } else if (a == "--model") {
            if (!value(v))
                return false;
            out.model = v;
        } else if (a == "--platform") {
            if (!value(v))
                return false;
            out.platform = v;
        } else if (a == "--screen") {
            if (!value(v))
                return false;
            std::pair<int, int> screen;
            if (!parseScreen(v, screen)) {
                error = "--screen takes WIDTHxHEIGHT in pixels, for example 640x1136";
                return false;
            }
            out.screen = screen;
        } else if (a == "--documents") {
            if (!value(out.documentsDir))
                return false;
        } else if (a == "--resources") {
            if (!value(out.resourceDir))
                return false;
        } else if (a == "--server") {
            if (!value(v))
                return false;
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                error = "--server takes an http:// or https:// address, for example http://127.0.0.1:8080";
                return false;
            }
            out.settings.serverUrl = v;
        } else if (a == "--script") {
            if (!value(out.script))
                return false;
        } else if (a == "--shots") {
            if (!value(out.shotsDir))
                return false;
        } else if (a == "--ads") {
            if (!value(v))
                return false;
            const auto mode = engine::houseAdsModeNamed(v);
            if (!mode) {
                error = "--ads takes live, fail, slow or off";
                return false;
            }
            out.ads = *mode;
        } else if (a == "--epoch") {
            if (!value(v))
                return false;
            try {
                std::size_t used = 0;
                out.epoch = std::stoll(v, &used);
                if (used != v.size())
                    throw std::invalid_argument(v);
            } catch (const std::logic_error&) {
                error = "--epoch takes whole seconds";
                return false;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}

} // namespace app
