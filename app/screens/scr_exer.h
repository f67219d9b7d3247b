// The exercise screen: fifteen questions, no clock, on light green.
#pragma once

#include <memory>

namespace engine {
class Screen;
}

namespace app {

class Main;

namespace ScrExer {
constexpr const char* kName = "scr_exer";
std::unique_ptr<engine::Screen> make(Main& main);
} // namespace ScrExer

} // namespace app
