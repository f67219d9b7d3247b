// What a build or the command line decides about a launch, before start-up runs.
#pragma once

#include "app/audio/read_aloud.h"
#include "app/bank/question_format.h"

#include <cstddef>
#include <string>

namespace app {

// The question server the build names (scheme and host).
std::string defaultServerUrl();

struct Settings {
    // Base address of the question server; the download adds its own path and query.
    std::string serverUrl = defaultServerUrl();
    // The largest question file a launch reads. Benchmarks raise it to measure lists beyond what a
    // download can bring.
    std::size_t questionFileBytes = QuestionFormat::kMaxFileBytes;
    // How much the quiz screens read aloud.
    ReadAloud readAloud = ReadAloud::Tap;
};

} // namespace app
