// Plays a headless script, one command a line:
//   wait MS | tap X Y | down X Y | move X Y | up X Y | key [Shift+]NAME | tap-text "TEXT" | tap-image PATH | shot FILE.png
//   dump | settle | quit | expect-text "TEXT" | expect-no-text "TEXT" | expect-image PATH | expect-no-image PATH
//   expect-id ID | expect-no-id ID | expect-console "LINE" | expect-console-count N "LINE"
//   expect-speech "TEXT" (something spoken so far contains TEXT)
// Blank lines and lines starting with # are skipped. TEXT is a JSON string, escapes allowed.
#pragma once

#include "engine/host/harness.h"

#include <iosfwd>
#include <string>

namespace engine {

struct ScriptOptions {
    std::string shotsDir { "." };  // Where relative screenshot names go.
};

// 0 when the script ran to its end or to quit; 1 when an expectation failed; 2 for a bad line.
// Errors name the line number on `err`; dump writes to `out`.
int runScript(Harness& harness, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOptions& options);

} // namespace engine
