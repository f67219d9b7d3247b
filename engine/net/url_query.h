// The query part of a page's address, as the web host reads its launch options from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Decodes "%41+b" to "A b"; a broken escape is kept as it stands.
std::string decodeQueryComponent(const std::string& text);
// "?a=1&b&c=%20" to {{"a","1"},{"b",""},{"c"," "}}, in order; empty pieces are skipped.
QueryParameters parseQuery(const std::string& search);

} // namespace engine
