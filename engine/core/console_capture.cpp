// The capture of the running thread is a thread-local pointer, so other threads' lines pass untouched.
#include "engine/core/console_capture.h"

#include "engine/core/console.h"

#include <utility>

namespace engine {

namespace {

thread_local ConsoleCapture* t_current = nullptr;

} // namespace

ConsoleCapture::ConsoleCapture() : m_outer(t_current)
{
    t_current = this;
}

ConsoleCapture::~ConsoleCapture()
{
    t_current = m_outer;
}

std::vector<ConsoleLine> ConsoleCapture::take()
{
    return std::exchange(m_lines, {});
}

bool ConsoleCapture::hold(Console& console, ConsoleLine::Stream stream, const std::string& text)
{
    if (!t_current)
        return false;
    t_current->m_lines.push_back({ &console, stream, text });
    return true;
}

void ConsoleCapture::write(const std::vector<ConsoleLine>& lines)
{
    for (const ConsoleLine& line : lines) {
        if (line.stream == ConsoleLine::Stream::Console)
            line.console->print(line.text);
        else
            line.console->diagnostic(line.text);
    }
}

} // namespace engine
