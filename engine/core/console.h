// The app's console (standard output) and the engine's diagnostics (standard error), both recorded for tests.
// Written on the event thread only; work elsewhere holds its lines in a ConsoleCapture.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

enum class Echo { On, Off };

class Console {
public:
    // Lines of each kind kept for reading back, the latest ones: a run of any length holds no more.
    static constexpr std::size_t kKeptLines = 1000;

    // `program` goes before each echoed diagnostic, as command-line programs name themselves.
    explicit Console(Echo echo = Echo::On, std::string program = {});
    // A console line of the app, written as given.
    void print(const std::string& line);
    // An engine diagnostic; never part of the app's console.
    void diagnostic(const std::string& line);
    // The latest console lines and diagnostics, oldest first.
    const std::vector<std::string>& lines() const { return m_lines; }
    const std::vector<std::string>& diagnostics() const { return m_diagnostics; }
    // How many of the kept console lines equal `line` exactly.
    int count(const std::string& line) const;

private:
    Echo m_echo;
    std::string m_program;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_diagnostics;
};

} // namespace engine
