// The app's console (standard output) and the engine's diagnostics (standard error), both recorded for tests.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

enum class Echo { On, Off };

class Console {
public:
    // `program` goes before each echoed diagnostic, as command-line programs name themselves.
    explicit Console(Echo echo = Echo::On, std::string program = {});
    // A console line of the app, written as given.
    void print(const std::string& line);
    // An engine diagnostic; never part of the app's console.
    void diagnostic(const std::string& line);
    const std::vector<std::string>& lines() const { return m_lines; }
    const std::vector<std::string>& diagnostics() const { return m_diagnostics; }
    // How many console lines equal `line` exactly.
    int count(const std::string& line) const;

private:
    Echo m_echo;
    std::string m_program;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_diagnostics;
};

} // namespace engine
