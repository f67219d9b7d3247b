// The console's history: bounded, latest lines kept in order, counts over what is kept.
#include "engine/core/console.h"

#include <gtest/gtest.h>

namespace {

using engine::Console;

TEST(Console, KeepsOnlyTheLatestLinesOfEachKind)
{
    // Member pointers let one test body drive both histories: write adds a line and read returns
    // the list it should land in.
    struct Case {
        std::string name;
        void (Console::*write)(const std::string&);
        const std::vector<std::string>& (Console::*read)() const;
    };
    const std::vector<Case> cases = {
        { "console lines", &Console::print, &Console::lines },
        { "diagnostics", &Console::diagnostic, &Console::diagnostics },
    };
    // Enough to overflow the limit more than once, with 7 over so that the last write does not
    // fall on a multiple of it.
    const std::size_t written = 3 * Console::kKeptLines + 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Console console(engine::Echo::Off);
        for (std::size_t i = 0; i < written; ++i) {
            (console.*c.write)("line " + std::to_string(i));
            // Checked after each write, so a list that grows past the limit and is trimmed later
            // fails as well.
            ASSERT_LE((console.*c.read)().size(), Console::kKeptLines);
        }
        const auto& kept = (console.*c.read)();
        ASSERT_EQ(kept.size(), Console::kKeptLines);
        EXPECT_EQ(kept.front(), "line " + std::to_string(written - Console::kKeptLines));
        EXPECT_EQ(kept.back(), "line " + std::to_string(written - 1));
    }
}

TEST(Console, CountsTheLinesItStillKeeps)
{
    Console console(engine::Echo::Off);
    console.print("Network error!");
    // One line plus K - 1 more fills the history exactly, so the first is still counted; the next
    // print pushes it out.
    for (std::size_t i = 0; i < Console::kKeptLines - 1; ++i)
        console.print("Total Question:\t" + std::to_string(i));
    EXPECT_EQ(console.count("Network error!"), 1);
    console.print("Total Question:\t3");
    EXPECT_EQ(console.count("Network error!"), 0);
    EXPECT_EQ(console.count("Total Question:\t3"), 2);
}

} // namespace
