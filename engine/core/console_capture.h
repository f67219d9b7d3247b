// Console lines written by work off the event thread, held back and written later on the event thread, in
// their order, so that the console is only ever written from one thread and a run's lines keep their order.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Console;

// One held-back line: which console, which of its two streams, and the text.
struct ConsoleLine {
    enum class Stream { Console, Diagnostic };
    Console* console { nullptr };
    Stream stream { Stream::Console };
    std::string text;
};

// While one lives, what its thread writes to any console is held in it instead of written. Captures nest:
// the innermost holds the lines.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // The lines held so far, which leaves the capture empty.
    std::vector<ConsoleLine> take();

    // Holds a line when this thread has a capture; false when it has none and the console writes it.
    static bool hold(Console& console, ConsoleLine::Stream stream, const std::string& text);
    // Writes held lines to their consoles, oldest first; on the console's thread.
    static void write(const std::vector<ConsoleLine>& lines);

private:
    std::vector<ConsoleLine> m_lines;
    ConsoleCapture* m_outer;
};

} // namespace engine
