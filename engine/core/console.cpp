// Console output, flushed per line so that a pipe reader sees it at once; a bounded history for reading back.
#include "engine/core/console.h"

#include "engine/core/console_capture.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

// Lines are few (a handful a minute), so dropping the oldest from the front costs little.
void keep(std::vector<std::string>& lines, const std::string& line)
{
    if (lines.size() >= Console::kKeptLines)
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - Console::kKeptLines + 1));
    lines.push_back(line);
}

} // namespace

Console::Console(Echo echo, std::string program) : m_echo(echo), m_program(std::move(program)) {}

void Console::print(const std::string& line)
{
    if (ConsoleCapture::hold(*this, ConsoleLine::Stream::Console, line))
        return;
    keep(m_lines, line);
    if (m_echo == Echo::On) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void Console::diagnostic(const std::string& line)
{
    if (ConsoleCapture::hold(*this, ConsoleLine::Stream::Diagnostic, line))
        return;
    keep(m_diagnostics, line);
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
