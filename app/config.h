// The display configuration: which content area a device gets, and whether its screen counts as a tablet's.
#pragma once

#include "engine/display/content_area.h"
#include "engine/display/geometry.h"

#include <string>

namespace engine {
class Device;
}

namespace app {

// The first rule that matches decides: iPads, tall iPhones, other iPhones, tall screens, the rest.
// Screen sizes are physical pixels; the longer side counts as the height.
engine::Size contentSizeFor(const std::string& model, int screenWidth, int screenHeight);
engine::Size config(const engine::Device& device);

// A screen of 1024 physical pixels or more along either side, phones included.
bool isTabletScreen(const engine::ContentArea& content);

} // namespace app
