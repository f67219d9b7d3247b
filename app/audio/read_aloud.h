// How much a quiz screen reads aloud: each question as it is shown, only on the speaker, or nothing.
#pragma once

#include <optional>
#include <string>

namespace app {

enum class ReadAloud {
    Auto,  // Each question read as it is shown, and the feedback spoken.
    Tap,   // The question read on the speaker button, the feedback spoken.
    Off,   // Nothing spoken and no speaker button; the answer sounds stay.
};

// "auto", "tap" or "off"; nothing for any other name.
std::optional<ReadAloud> readAloudNamed(const std::string& name);

} // namespace app
