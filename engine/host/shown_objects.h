// What the stage shows, as plain records: the headless `dump` and the page's automation interface.
#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace engine {

class Stage;

// One object per visible display object, back to front: kind, text or image, x, y (top left corner),
// width, height (content units), alpha, layer, a text's drawn size and ink size and, where it has them, id
// and the role and name a screen reader is told.
std::vector<nlohmann::json> shownObjects(const Stage& stage);

} // namespace engine
