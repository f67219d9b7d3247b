// Console output, flushed per line so that a pipe reader sees it at once.
#include "engine/core/console.h"

#include <algorithm>
#include <cstdio>

namespace engine {

Console::Console(Echo echo) : m_echo(echo) {}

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
        std::fprintf(stderr, "numbrook: %s\n", line.c_str());
        std::fflush(stderr);
    }
}

int Console::count(const std::string& line) const
{
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}

} // namespace engine
