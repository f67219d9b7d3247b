// The test screen: fourteen questions under a ten-minute countdown, on yellow.
#pragma once

#include "app/screens/quiz_screen.h"

namespace app {

class ScrTest final : public QuizScreen {
public:
    static constexpr const char* kName = "scr_test";

    // The module's first load, as for every quiz screen.
    explicit ScrTest(const ScreenContext& context);
};

} // namespace app
