// The order in which a pupil reads a screen, and in which keys and screen readers go through it: rows top to
// bottom, each row left to right.
#pragma once

#include <memory>
#include <vector>

namespace engine {

class DisplayObject;

// Orders the objects by their boxes' centres in content units: centres less than kRowTolerance apart up and
// down read as one row.
void sortInReadingOrder(std::vector<std::shared_ptr<DisplayObject>>& objects);

constexpr double kRowTolerance = 12;

} // namespace engine
