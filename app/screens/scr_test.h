// The test screen: fourteen questions under a ten-minute countdown, on yellow.
#pragma once

#include <memory>

namespace engine {
class Screen;
}

namespace app {

class Main;

namespace ScrTest {
constexpr const char* kName = "scr_test";
std::unique_ptr<engine::Screen> make(Main& main);
} // namespace ScrTest

} // namespace app
