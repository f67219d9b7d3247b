// Console output, flushed per line so that a pipe reader sees it at once.
#include "engine/core/console.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {

Console::Console(Echo echo, std::string program) : m_echo(echo), m_program(std::move(program)) {}

void Console::print(const std::string& line)
{
    m_lines.push_back(line);
    if (m_echo == Echo::On) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void Console::diagnostic(const std::string& line)
{
    m_diagnostics.push_back(line);
    if (m_echo == Echo::On) {
        if (m_program.empty())
            std::fprintf(stderr, "%s\n", line.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", m_program.c_str(), line.c_str());
        std::fflush(stderr);
    }
}

int Console::count(const std::string& line) const
{
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}

} // namespace engine
