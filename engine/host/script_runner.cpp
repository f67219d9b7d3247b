// The script language of headless play.
#include "engine/host/script_runner.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// A day: longer waits are mistakes, and would fire every repeating timer that many times.
constexpr int kLongestWait = 24 * 60 * 60 * 1000;

// A line the runner cannot play: the script ends with 2.
struct BadLine {
    std::string why;
};

// An expectation the app did not meet: the script ends with 1.
struct Unmet {
    std::string what;
};

// Takes everything still unread on the line, trimmed at both ends; spaces inside stay, so a file
// name may contain them. Nothing left, or only blanks, gives an empty string, which callers use as
// the sign of a missing argument.
std::string rest(std::istringstream& words)
{
    std::string r;
    std::getline(words, r);
    const auto first = r.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    r = r.substr(first);
    // A carriage return is trimmed here but not skipped above, so a script with CRLF line ends
    // works. For a remainder of " \r" the text is now just "\r", nothing is found, and npos + 1
    // wraps to 0, which yields the empty string.
    const auto last = r.find_last_not_of(" \t\r");
    return r.substr(0, last + 1);
}

// Reads a JSON string as the last argument of a line. It consumes the whole remainder, and the
// parser rejects anything after the closing quote, so callers need no noMore() after it.
std::string quoted(std::istringstream& words)
{
    const std::string arg = rest(words);
    if (arg.empty() || arg.front() != '"')
        throw BadLine { "expects a quoted text" };
    try {
        const auto j = nlohmann::json::parse(arg);
        if (!j.is_string())
            throw BadLine { "expects a quoted text" };
        return j.get<std::string>();
    } catch (const nlohmann::json::exception&) {
        throw BadLine { "cannot read the quoted text" };
    }
}

// Reads one blank-separated word as a number and leaves the rest of the line for the next reader.
double number(std::istringstream& words)
{
    std::string w;
    if (!(words >> w))
        throw BadLine { "expects a number" };
    try {
        std::size_t used = 0;
        const double v = std::stod(w, &used);
        // Finite and of a size a script can mean: coordinates, milliseconds and counts.
        if (used != w.size() || !std::isfinite(v) || std::fabs(v) > 1e9)
            throw BadLine { "expects a number, got '" + w + "'" };
        return v;
    } catch (const std::logic_error&) {
        throw BadLine { "expects a number, got '" + w + "'" };
    }
}

// Called once a command has read its arguments and before it acts, so a line with something extra
// is refused without having touched the harness.
void noMore(std::istringstream& words)
{
    if (!rest(words).empty())
        throw BadLine { "has more than it takes" };
}

// What a command works with: the rest of its line and where its effects go.
struct Line {
    // Holds references only and is built afresh for each script line; a command must not keep it,
    // or anything in it, after returning.
    Line(Harness& harness, std::istringstream& words, std::ostream& out, std::ostream& err,
         const ScriptOptions& options, int number)
        : harness(harness), words(words), out(out), err(err), options(options), number(number) {}

    Harness& harness;
    std::istringstream& words;
    std::ostream& out;
    std::ostream& err;
    const ScriptOptions& options;
    int number;
};

// What the runner does once a command has succeeded: go on to the following line, or end the
// script with 0. Failures travel as exceptions instead.
enum class After { Next, Quit };
using Command = std::function<After(Line& line)>;

// Shared by the four pointer commands, which differ only in the harness method passed as `act`.
After pointer(Line& line, void (Harness::*act)(double, double))
{
    const double x = number(line.words);
    const double y = number(line.words);
    noMore(line.words);
    (line.harness.*act)(x, y);
    return After::Next;
}

// An argument that runs to the end of the line: an image file or an id.
std::string restNamed(Line& line, const char* what)
{
    const std::string arg = rest(line.words);
    if (arg.empty())
        throw BadLine { std::string("expects ") + what };
    return arg;
}

// The command for an expectation and its opposite: `shows` says whether the thing is there, and `say`
// words what was seen when the expectation fails.
template <class Arg>
Command expectation(bool wanted, Arg (*read)(Line&), bool (*shows)(Line&, const Arg&),
                    std::string (*say)(bool shown, const Arg&))
{
    // Captures by value: the flag and the three function pointers are copied into the command,
    // which outlives this call in the static table.
    return [=](Line& line) {
        const Arg arg = read(line);
        const bool shown = shows(line, arg);
        // On a mismatch `shown` is the opposite of what was wanted, so the message tells what was
        // really seen: expect-no-text with "Hi" on view has wanted false and shown true, and
        // reports that a text shows "Hi".
        if (shown != wanted)
            throw Unmet { say(shown, arg) };
        return After::Next;
    };
}

std::string readQuoted(Line& line) { return quoted(line.words); }
std::string readImage(Line& line) { return restNamed(line, "an image file"); }
std::string readId(Line& line) { return restNamed(line, "an id"); }
// Puts a text back in quotes with its escapes, so one containing a line break still makes a
// message of a single line.
std::string json(const std::string& text) { return nlohmann::json(text).dump(); }

After wait(Line& line)
{
    const double ms = number(line.words);
    noMore(line.words);
    if (ms < 0 || ms > kLongestWait)
        throw BadLine { "waits from 0 to " + std::to_string(kLongestWait) + " ms" };
    line.harness.advance(static_cast<Milliseconds>(ms));
    return After::Next;
}

After key(Line& line)
{
    std::string name;
    if (!(line.words >> name))
        throw BadLine { "expects a key: Tab, Left, Right, Up, Down, Return, space or Escape" };
    noMore(line.words);
    // "Shift+Tab" goes back.
    const std::string shiftPrefix = "Shift+";
    // A name shorter than the prefix simply compares unequal, so "Tab" is taken whole, while
    // "Shift+Tab" looks up "Tab" with shift set.
    const bool shift = name.compare(0, shiftPrefix.size(), shiftPrefix) == 0;
    const auto which = keyNamed(shift ? name.substr(shiftPrefix.size()) : name);
    if (!which)
        throw BadLine { "knows no key '" + name + "'" };
    line.harness.key(*which, shift);
    return After::Next;
}

// A text that cannot be tapped is a bad line and ends the script with 2, unlike a failed
// expect-text, which ends it with 1.
After tapText(Line& line)
{
    const std::string text = quoted(line.words);
    if (!line.harness.tapText(text))
        throw BadLine { "no text shows " + json(text) };
    return After::Next;
}

After tapImage(Line& line)
{
    const std::string file = readImage(line);
    if (!line.harness.tapImage(file))
        throw BadLine { "no image shows " + file };
    return After::Next;
}

After shot(Line& line)
{
    std::filesystem::path path(restNamed(line, "a file name"));
    // With shotsDir "out", "menu/home.png" is saved as out/menu/home.png; an absolute name is used
    // as it stands.
    if (path.is_relative())
        path = std::filesystem::path(line.options.shotsDir) / path;
    std::error_code ec;
    // The error code keeps a failure here from throwing; whether the command succeeds is decided
    // by the save below.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (!line.harness.shot(path.string()))
        throw BadLine { "cannot save " + path.string() };
    // Reported on `err`, so that `out` carries nothing but the lines of dump.
    line.err << "screenshot: " << path.string() << "\n";
    return After::Next;
}

After dump(Line& line)
{
    noMore(line.words);
    // One compact JSON object a line. The replace handler swaps invalid UTF-8 for the replacement
    // character, where the default would throw and end the script.
    for (const auto& j : line.harness.dump())
        line.out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    line.out.flush();
    return After::Next;
}

After settle(Line& line)
{
    noMore(line.words);
    // Running out of time is only noted on `err`; the script goes on with the next line.
    if (!line.harness.settle(std::chrono::seconds(10)))
        line.err << "line " << line.number << ": still waiting for the network after 10 s\n";
    return After::Next;
}

After quit(Line& line)
{
    noMore(line.words);
    return After::Quit;
}

After expectConsoleCount(Line& line)
{
    // The count must be read first, since quoted() takes all that remains of the line.
    const double wanted = number(line.words);
    const std::string text = quoted(line.words);
    const int seen = line.harness.console().count(text);
    if (seen != static_cast<int>(wanted))
        throw Unmet { "the console showed " + json(text) + " " + std::to_string(seen) + " times" };
    return After::Next;
}

After expectConsole(Line& line)
{
    const std::string text = quoted(line.words);
    if (line.harness.console().count(text) == 0)
        throw Unmet { "the console never showed " + json(text) };
    return After::Next;
}

After expectSpeech(Line& line)
{
    const std::string text = quoted(line.words);
    if (!line.harness.audio().hasSpoken(text))
        throw Unmet { "nothing spoken contains " + json(text) };
    return After::Next;
}

bool textShows(Line& line, const std::string& text) { return line.harness.showsText(text); }
bool imageShows(Line& line, const std::string& file) { return line.harness.findImage(file).has_value(); }
bool idShows(Line& line, const std::string& id) { return line.harness.findId(id).has_value(); }

std::string sayText(bool shown, const std::string& text)
{
    return (shown ? "a text shows " : "no text shows ") + json(text);
}
std::string sayImage(bool shown, const std::string& file)
{
    return (shown ? "an image shows " : "no image shows ") + file;
}
std::string sayId(bool shown, const std::string& id)
{
    return (shown ? "an object shows with the id " : "nothing shows with the id ") + id;
}

struct ScriptCommand {
    const char* name;       // The word that starts its line.
    const char* arguments;  // What follows it, as the help names it.
    Command run;
};

// Every command of the language, in the order the help lists them.
const std::vector<ScriptCommand>& commands()
{
    // Built on the first call and never changed, so the pointers findCommand() hands out stay
    // valid. Playing and the help both read it, so a new entry here reaches both.
    static const std::vector<ScriptCommand> table = {
        { "wait", "MS", wait },
        { "tap", "X Y", [](Line& l) { return pointer(l, &Harness::tap); } },
        { "down", "X Y", [](Line& l) { return pointer(l, &Harness::down); } },
        { "move", "X Y", [](Line& l) { return pointer(l, &Harness::move); } },
        { "up", "X Y", [](Line& l) { return pointer(l, &Harness::up); } },
        { "key", "NAME", key },
        { "tap-text", "\"TEXT\"", tapText },
        { "tap-image", "PATH", tapImage },
        { "shot", "FILE.png", shot },
        { "dump", "", dump },
        { "settle", "", settle },
        { "quit", "", quit },
        { "expect-text", "\"TEXT\"", expectation<std::string>(true, readQuoted, textShows, sayText) },
        { "expect-no-text", "\"TEXT\"", expectation<std::string>(false, readQuoted, textShows, sayText) },
        { "expect-image", "PATH", expectation<std::string>(true, readImage, imageShows, sayImage) },
        { "expect-no-image", "PATH", expectation<std::string>(false, readImage, imageShows, sayImage) },
        { "expect-id", "ID", expectation<std::string>(true, readId, idShows, sayId) },
        { "expect-no-id", "ID", expectation<std::string>(false, readId, idShows, sayId) },
        { "expect-console", "\"LINE\"", expectConsole },
        { "expect-console-count", "N \"LINE\"", expectConsoleCount },
        { "expect-speech", "\"TEXT\"", expectSpeech },
    };
    return table;
}

const ScriptCommand* findCommand(const std::string& name)
{
    for (const ScriptCommand& command : commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

} // namespace

int runScript(Harness& harness, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOptions& options)
{
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        // Counted before blank lines and remarks are skipped, so reported numbers match those an
        // editor shows.
        ++lineNumber;
        std::istringstream words(text);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        Line line(harness, words, out, err, options, lineNumber);
        try {
            const ScriptCommand* found = findCommand(command);
            if (!found)
                throw BadLine { "unknown command '" + command + "'" };
            // Ends with 0 at once; the lines after quit are neither read nor checked.
            if (found->run(line) == After::Quit)
                return 0;
        } catch (const Unmet& unmet) {
            err << "line " << lineNumber << ": " << unmet.what << "\n";
            return 1;
        } catch (const BadLine& bad) {
            err << "line " << lineNumber << ": " << command << " " << bad.why << "\n";
            return 2;
        } catch (const std::exception& e) {
            err << "line " << lineNumber << ": " << command << " failed: " << e.what() << "\n";
            return 2;
        }
    }
    return 0;
}

std::vector<std::string> scriptCommandForms()
{
    std::vector<std::string> forms;
    // An empty arguments string adds no trailing space: "dump" stays "dump", while "tap" becomes
    // "tap X Y".
    for (const ScriptCommand& command : commands())
        forms.push_back(*command.arguments ? command.name + std::string(" ") + command.arguments : command.name);
    return forms;
}

} // namespace engine
