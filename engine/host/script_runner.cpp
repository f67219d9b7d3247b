// The script language of headless play.
#include "engine/host/script_runner.h"

#include <cmath>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>

namespace engine {

namespace {

// A day: longer waits are mistakes, and would fire every repeating timer that many times.
constexpr int kLongestWait = 24 * 60 * 60 * 1000;

struct BadLine {
    std::string why;
};

std::string rest(std::istringstream& words)
{
    std::string r;
    std::getline(words, r);
    const auto first = r.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    r = r.substr(first);
    const auto last = r.find_last_not_of(" \t\r");
    return r.substr(0, last + 1);
}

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

void noMore(std::istringstream& words)
{
    if (!rest(words).empty())
        throw BadLine { "has more than it takes" };
}

} // namespace

int runScript(Harness& harness, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOptions& options)
{
    std::string line;
    int number_ = 0;
    while (std::getline(in, line)) {
        ++number_;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        try {
            if (command == "wait") {
                const double ms = number(words);
                noMore(words);
                if (ms < 0 || ms > kLongestWait)
                    throw BadLine { "waits from 0 to " + std::to_string(kLongestWait) + " ms" };
                harness.advance(static_cast<Milliseconds>(ms));
            } else if (command == "tap" || command == "down" || command == "move" || command == "up") {
                const double x = number(words);
                const double y = number(words);
                noMore(words);
                if (command == "tap")
                    harness.tap(x, y);
                else if (command == "down")
                    harness.down(x, y);
                else if (command == "move")
                    harness.move(x, y);
                else
                    harness.up(x, y);
            } else if (command == "tap-text") {
                const std::string text = quoted(words);
                if (!harness.tapText(text))
                    throw BadLine { "no text shows " + nlohmann::json(text).dump() };
            } else if (command == "tap-image") {
                const std::string file = rest(words);
                if (file.empty())
                    throw BadLine { "expects an image file" };
                if (!harness.tapImage(file))
                    throw BadLine { "no image shows " + file };
            } else if (command == "shot") {
                std::string file = rest(words);
                if (file.empty())
                    throw BadLine { "expects a file name" };
                std::filesystem::path path(file);
                if (path.is_relative())
                    path = std::filesystem::path(options.shotsDir) / path;
                std::error_code ec;
                if (path.has_parent_path())
                    std::filesystem::create_directories(path.parent_path(), ec);
                if (!harness.shot(path.string()))
                    throw BadLine { "cannot save " + path.string() };
                err << "screenshot: " << path.string() << "\n";
            } else if (command == "dump") {
                noMore(words);
                for (const auto& j : harness.dump())
                    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
                out.flush();
            } else if (command == "settle") {
                noMore(words);
                if (!harness.settle(std::chrono::seconds(10)))
                    err << "line " << number_ << ": still waiting for the network after 10 s\n";
            } else if (command == "quit") {
                noMore(words);
                return 0;
            } else if (command == "expect-text" || command == "expect-no-text") {
                const std::string text = quoted(words);
                const bool shows = harness.showsText(text);
                if (shows != (command == "expect-text")) {
                    err << "line " << number_ << ": " << (shows ? "a text shows " : "no text shows ")
                        << nlohmann::json(text).dump() << "\n";
                    return 1;
                }
            } else if (command == "expect-image" || command == "expect-no-image") {
                const std::string file = rest(words);
                if (file.empty())
                    throw BadLine { "expects an image file" };
                const bool shows = harness.findImage(file).has_value();
                if (shows != (command == "expect-image")) {
                    err << "line " << number_ << ": " << (shows ? "an image shows " : "no image shows ") << file
                        << "\n";
                    return 1;
                }
            } else if (command == "expect-id" || command == "expect-no-id") {
                const std::string id = rest(words);
                if (id.empty())
                    throw BadLine { "expects an id" };
                const bool shows = harness.findId(id).has_value();
                if (shows != (command == "expect-id")) {
                    err << "line " << number_ << ": " << (shows ? "an object shows with the id " : "nothing shows with the id ")
                        << id << "\n";
                    return 1;
                }
            } else if (command == "expect-console-count") {
                const double wanted = number(words);
                const std::string text = quoted(words);
                const int seen = harness.console().count(text);
                if (seen != static_cast<int>(wanted)) {
                    err << "line " << number_ << ": the console showed " << nlohmann::json(text).dump() << " " << seen
                        << " times\n";
                    return 1;
                }
            } else if (command == "expect-speech") {
                const std::string text = quoted(words);
                if (!harness.audio().hasSpoken(text)) {
                    err << "line " << number_ << ": nothing spoken contains " << nlohmann::json(text).dump() << "\n";
                    return 1;
                }
            } else if (command == "expect-console") {
                const std::string text = quoted(words);
                if (harness.console().count(text) == 0) {
                    err << "line " << number_ << ": the console never showed " << nlohmann::json(text).dump() << "\n";
                    return 1;
                }
            } else {
                throw BadLine { "unknown command '" + command + "'" };
            }
        } catch (const BadLine& bad) {
            err << "line " << number_ << ": " << command << " " << bad.why << "\n";
            return 2;
        } catch (const std::exception& e) {
            err << "line " << number_ << ": " << command << " failed: " << e.what() << "\n";
            return 2;
        }
    }
    return 0;
}

} // namespace engine
