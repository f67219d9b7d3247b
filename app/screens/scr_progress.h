// The grown-ups' progress screen, behind the menu's held button: a bar for each of the latest quizzes, the
// questions missed most often with their right answers, and "Back" to the menu.
#pragma once

#include "app/screens/screen_context.h"
#include "engine/screens/screen.h"

#include <cstddef>

namespace app {

struct QuizResult;

class ScrProgress final : public engine::Screen {
public:
    static constexpr const char* kName = "scr_progress";
    // Bars in the chart, the latest results.
    static constexpr std::size_t kBars = 10;
    static constexpr const char* kNoResults = "No results yet.";

    explicit ScrProgress(const ScreenContext& context);
    void create(engine::Group& view) override;

private:
    void addChart(engine::Group& view, const std::vector<QuizResult>& results, double top);
    void addLegend(engine::Group& view, double y);
    void addMissed(engine::Group& view, const std::vector<QuizResult>& results, double top);

    ScreenContext m_context;
};

} // namespace app
