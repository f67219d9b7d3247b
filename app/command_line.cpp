// The program's options as one table, shared in form with the tools beside it: every option that takes a
// value takes the next word.
#include "app/command_line.h"

#include "engine/device/device_profile.h"
#include "engine/host/option_table.h"

#include <stdexcept>

namespace app {

namespace {

// Splits at the first 'x' and writes `out` only when both halves pass, so a refused text leaves it
// untouched. Each side must lie from 1 to 16384. std::stoi accepts a leading plus sign, so
// "+640x1136" is taken as well.
bool parseScreen(const std::string& text, std::pair<int, int>& out)
{
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    try {
        std::size_t a = 0, b = 0;
        const int w = std::stoi(text.substr(0, x), &a);
        const int h = std::stoi(text.substr(x + 1), &b);
        // std::stoi stops quietly at the first character it cannot use, so the counts must cover
        // both halves. "640x1136" has x = 3 and size 8, giving a = 3 and b = 4 = 8 - 3 - 1;
        // "640x1136px" also gives b = 4 but needs 6, and is refused.
        if (a != x || b != text.size() - x - 1 || w <= 0 || h <= 0 || w > 16384 || h > 16384)
            return false;
        out = { w, h };
        return true;
    } catch (const std::logic_error&) {
        // A half without a number, as in "640x", throws std::invalid_argument, and one too large
        // for an int throws std::out_of_range; both derive from std::logic_error.
        return false;
    }
}

// The options in the order the help shows them; each writes into `out`.
std::vector<engine::OptionSpec> optionTable(CommandLine& out)
{
    // The handlers these helpers return refer to the field inside `out`, not to the helper's own
    // parameter, so they stay good after the helper returns but not beyond the life of `out`.
    auto flag = [](bool& field) {
        return [&field](const std::string&, std::string&) {
            field = true;
            return true;
        };
    };
    auto into = [](std::string& field) {
        return [&field](const std::string& value, std::string&) {
            field = value;
            return true;
        };
    };
    // Assigning makes the optional hold a value even for an empty text; deviceFor tells an
    // override from an option not given by that alone.
    auto optional = [](std::optional<std::string>& field) {
        return [&field](const std::string& value, std::string&) {
            field = value;
            return true;
        };
    };
    return {
        { "--device", "NAME",
          "the device to simulate (default " + engine::defaultDeviceName() + "); see --list-devices",
          [&out](const std::string& value, std::string& error) {
              // Stored before the lookup, so after a refusal `out.device` holds the unknown name.
              // Success means that a profile has this name, and deviceFor relies on it.
              out.device = value;
              if (engine::findDeviceProfile(value))
                  return true;
              error = "unknown device '" + value + "' (see --list-devices)";
              return false;
          } },
        { "--model", "TEXT", "override the device's model name", optional(out.model) },
        { "--platform", "NAME", "override the device's platform (Android, iOS)", optional(out.platform) },
        { "--screen", "WxH", "override the device's screen size in pixels, held in portrait",
          [&out](const std::string& value, std::string& error) {
              std::pair<int, int> screen;
              if (!parseScreen(value, screen)) {
                  error = "--screen takes WIDTHxHEIGHT in pixels, for example 640x1136";
                  return false;
              }
              out.screen = screen;
              return true;
          } },
        { "--documents", "DIR", "the app's writable documents folder (default: the per-user data folder)",
          into(out.documentsDir) },
        { "--resources", "DIR", "the app's shipped files (default: the build's resources)", into(out.resourceDir) },
        { "--list-devices", "", "list the simulated devices and exit", flag(out.listDevices) },
        { "--headless", "", "no window: offscreen drawing and a clock that only the script moves", flag(out.headless) },
        { "--script", "FILE|-", "with --headless: play a script from FILE or standard input", into(out.script) },
        { "--shots", "DIR", "with --headless: where screenshots with relative names go (default .)", into(out.shotsDir) },
        { "--epoch", "N", "with --headless: the wall-clock time in seconds since 1970 (default: now)",
          [&out](const std::string& value, std::string& error) {
              // Trailing characters and a thrown std::logic_error (no number, or one beyond long
              // long) both fall through to the one message below. "12s" is refused this way,
              // though out.epoch already holds 12 by then.
              try {
                  std::size_t used = 0;
                  out.epoch = std::stoll(value, &used);
                  if (used == value.size())
                      return true;
              } catch (const std::logic_error&) {
              }
              error = "--epoch takes whole seconds";
              return false;
          } },
        { "--ads", "MODE",
          "how the desktop ad network behaves: live (default), fail (every ad fails to load),\n"
          "slow (ten times slower), off (never starts)",
          [&out](const std::string& value, std::string& error) {
              const auto mode = engine::houseAdsModeNamed(value);
              if (!mode) {
                  error = "--ads takes live, fail, slow or off";
                  return false;
              }
              out.ads = *mode;
              return true;
          } },
        { "--server", "URL",
          "the question server's base address, scheme and host (default " + defaultServerUrl() + ")",
          [&out](const std::string& value, std::string& error) {
              if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
                  error = "--server takes an http:// or https:// address, for example http://127.0.0.1:8080";
                  return false;
              }
              out.settings.serverUrl = value;
              return true;
          } },
        { "--read-aloud", "MODE",
          "what the quiz screens read aloud: auto (each question as it is shown), tap (on the\n"
          "speaker button; default), off (nothing, and no speaker button; the answer sounds stay)",
          [&out](const std::string& value, std::string& error) {
              const auto mode = readAloudNamed(value);
              if (!mode) {
                  error = "--read-aloud takes auto, tap or off";
                  return false;
              }
              out.settings.readAloud = *mode;
              return true;
          } },
        { "--system-info", "", "write the display and device diagnostics after start-up", flag(out.systemInfo) },
        { "--help", "", "show this text", flag(out.help), "-h" },
    };
}

} // namespace

std::string helpText(const std::vector<std::string>& scriptCommands)
{
    CommandLine scratch;
    std::string text = "Usage: numbrook [options]\n"
                       "\n"
                       "Numbrook: maths practice for first graders. Opens a window showing the chosen device's screen.\n"
                       "\n"
                       "Options:\n"
                       + engine::optionHelp(optionTable(scratch), 21) + "\n";
    // The commands joined by " | ", in lines of at most 100 characters under the heading.
    const std::string heading = "Script lines: ";
    constexpr std::size_t kWidth = 100;
    std::string line = heading;
    for (std::size_t i = 0; i < scriptCommands.size(); ++i) {
        // The bar stays with the command before it, so a wrapped line ends in " |" and the next
        // one begins with a command.
        const std::string piece = scriptCommands[i] + (i + 1 < scriptCommands.size() ? " |" : "");
        // The first test is true once the line holds a piece, so an overlong piece never leaves a
        // bare heading or indent before it. With 90 characters on the line, a piece of 9 just fits
        // (90 + 1 + 9 = 100) and one of 10 wraps.
        if (line.size() > heading.size() && line.size() + 1 + piece.size() > kWidth) {
            text += line + "\n";
            line = std::string(heading.size(), ' ');
        } else if (line.size() > heading.size()) {
            line += ' ';
        }
        line += piece;
    }
    text += line + "\n";
    text += std::string(heading.size(), ' ') + "(coordinates in content units; # starts a comment)\n";
    return text;
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error)
{
    // Set before parsing so that --device can replace it. The default does not pass through that
    // option's handler, so it must itself name a known profile.
    out.device = engine::defaultDeviceName();
    return engine::parseOptions(args, optionTable(out), error);
}

} // namespace app
