// A headless runtime with no app on it, for engine tests: a device profile, a content size and the
// built resources.
#pragma once

#include "engine/host/harness.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Offscreen by default; tests of logic alone may ask for the null surface.
std::unique_ptr<engine::Harness> bareHarness(const std::string& device, engine::Size content,
                                             engine::Surface surface = engine::Surface::Offscreen);
// The same over another resource folder.
std::unique_ptr<engine::Harness> bareHarness(const std::string& device, engine::Size content,
                                             const std::string& resourceDir,
                                             engine::Surface surface = engine::Surface::Offscreen);

// The colour of one pixel of a PNG file; fails the test when it cannot be read.
engine::Color pngPixel(const std::string& path, int x, int y);
// The colours of several pixels of a PNG file, read once; fails the test when it cannot be read.
std::vector<engine::Color> pngPixels(const std::string& path, const std::vector<std::pair<int, int>>& points);

} // namespace testing_support
