// Small tests on strings that the standard library of C++17 lacks.
#pragma once

#include <string_view>

namespace engine {

// True when `text` ends with `suffix` (an empty suffix ends every text).
inline bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace engine
