// The exercise screen: fifteen questions, no clock, on light green.
#pragma once

#include "app/screens/quiz_screen.h"

namespace app {

class ScrExer final : public QuizScreen {
public:
    static constexpr const char* kName = "scr_exer";

    // The module's first load, as for every quiz screen.
    explicit ScrExer(const ScreenContext& context);
};

} // namespace app
