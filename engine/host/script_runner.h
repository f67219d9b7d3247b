// Plays a headless script, one command a line ("tap X Y", "expect-text \"TEXT\"": scriptCommandForms lists
// them all). Blank lines and lines starting with # are skipped. TEXT is a JSON string, escapes allowed.
#pragma once

#include "engine/host/harness.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

struct ScriptOptions {
    std::string shotsDir { "." };  // Where relative screenshot names go.
};

// 0 when the script ran to its end or to quit; 1 when an expectation failed; 2 for a bad line.
// Errors name the line number on `err`; dump writes to `out`.
int runScript(Harness& harness, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOptions& options);

// Every command with what follows it on its line ("tap X Y"), from the runner's own table, for the help.
std::vector<std::string> scriptCommandForms();

} // namespace engine
