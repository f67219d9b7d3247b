// Building the progress screen from results.json, anew on each visit.
#include "app/screens/scr_progress.h"

#include "app/globals.h"
#include "app/myapp.h"
#include "app/results/progress_summary.h"
#include "app/results/results_file.h"
#include "app/screens/scr_main.h"
#include "engine/display/stage.h"
#include "engine/screens/screen_manager.h"
#include "engine/widgets/push_button.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Draws the whole progress screen from one list of results, loaded in create() and handed to each
// part that needs it. create() sets the background, title and Back button, then stacks chart,
// legend and missed questions downwards, giving each helper its height on the screen. An empty
// list stops after the chart, which then holds a message in place of bars. The helpers add
// straight to the view and keep nothing in the object, so the only state they share is the
// context.
const engine::Color kBackground = engine::Color::rgb(248, 249, 252);
const engine::Color kInk = engine::Color::rgb(33, 37, 41);
const engine::Color kQuiet = engine::Color::rgb(95, 102, 110);
const engine::Color kGrid = engine::Color::rgb(222, 226, 230);
// Told apart by more than hue: the exercise's bar is dark blue, the test's a light orange.
const engine::Color kExerciseBar = engine::Color::rgb(54, 79, 199);
const engine::Color kTestBar = engine::Color::rgb(247, 140, 20);

constexpr double kTitleY = 28;
constexpr engine::Size kBackSize { 70, 32 };
constexpr double kChartTop = 70;
constexpr double kChartHeight = 150;
// A column left of the grid for the percentage names; the bars and grid lines start where it ends.
constexpr double kAxisWidth = 38;
constexpr double kSideMargin = 16;
// A bar of no right answers still shows as a sliver, so the quiz is seen to have been played.
constexpr double kMinBar = 2;
// Kept free at the foot of the screen when the number of missed questions is worked out.
constexpr double kBannerHeight = 50;
// The step from one missed question to the next, covering both lines of its text and a small gap.
constexpr double kMissedLineHeight = 40;
constexpr std::size_t kMostMissed = 5;

// The question goes on the first line and the answer on the second. With answer "B", text "Paris"
// and 3 misses, the second line is "Answer B: Paris (missed 3 times)"; without a text it is
// "Answer B (missed 3 times)".
std::string missedLine(const MissedOften& m)
{
    std::string answer = m.answer;
    if (!m.answerText.empty())
        answer += ": " + m.answerText;
    return m.question + "\nAnswer " + answer + " (missed " + std::to_string(m.times)
        + (m.times == 1 ? " time)" : " times)");
}

} // namespace

// The context is copied, but its services are references and a pointer, so what they refer to must
// outlive the screen.
ScrProgress::ScrProgress(const ScreenContext& context) : m_context(context) {}

void ScrProgress::create(engine::Group& view)
{
    const engine::Display& d = m_context.display;
    const double W = m_context.globals.W;
    m_context.stage.setBackground(kBackground);

    // Without a results file the list is empty, and the screen looks as it does before the first
    // quiz.
    const std::vector<QuizResult> results = m_context.results ? m_context.results->load() : std::vector<QuizResult> {};

    auto title = d.newText("Progress", m_context.myApp.fontBold, 22, kInk);
    title->setAccessRole(engine::AccessRole::Heading);
    title->setPosition(W / 2, kTitleY);
    view.insert(title);

    engine::ShapeButtonStyle back;
    back.label = "Back";
    back.width = kBackSize.width;
    back.height = kBackSize.height;
    back.cornerRadius = 10;
    back.font = m_context.myApp.font;
    back.fontSize = 16;
    back.fill = engine::Color::rgb(255, 255, 255);
    back.pressedFill = engine::Color::rgb(231, 235, 255);
    back.stroke = kExerciseBar;
    back.strokeWidth = 1.5;
    back.labelColor = kExerciseBar;
    back.pressedLabelColor = kExerciseBar;
    auto backButton = engine::PushButton::create(d, "back", back);
    backButton->setPosition(kSideMargin + kBackSize.width / 2, kTitleY);
    backButton->setKeyRole(engine::KeyRole::Cancel);
    // The handler reaches the context through this, so it must not run once the screen is
    // destroyed.
    backButton->setOnRelease([this](engine::PushButton&) {
        m_context.screens.gotoScreen(ScrMain::kName, engine::ScreenManager::kDefaultFade);
    });
    view.insert(backButton);

    addChart(view, results, kChartTop);
    // The chart has already shown the message, and a legend or missed list would have nothing to
    // explain.
    if (results.empty())
        return;
    // With the chart from 70 to 220, the legend's middle lies at 256 and the missed heading's at
    // 282.
    addLegend(view, kChartTop + kChartHeight + 36);
    addMissed(view, results, kChartTop + kChartHeight + 62);
}

void ScrProgress::addChart(engine::Group& view, const std::vector<QuizResult>& results, double top)
{
    const engine::Display& d = m_context.display;
    const double W = m_context.globals.W;
    const double left = kSideMargin + kAxisWidth;
    const double width = W - left - kSideMargin;
    const double bottom = top + kChartHeight;
    const std::string& font = m_context.myApp.font;

    // Grid lines at 0, 50 and 100 per cent, each named at the left.
    for (int step = 0; step <= 2; ++step) {
        // y grows downwards, so higher percentages are subtracted from the bottom: 220, 145 and 70
        // for a chart starting at 70.
        const double y = bottom - kChartHeight * step / 2;
        auto line = d.newRect(width, step == 0 ? 1.5 : 1, step == 0 ? kQuiet : kGrid);
        line->setPosition(left + width / 2, y);
        view.insert(line);
        auto name = d.newText(std::to_string(step * 50) + "%", font, 11, kQuiet);
        name->setPosition(kSideMargin + kAxisWidth / 2 - 2, y);
        view.insert(name);
    }

    if (results.empty()) {
        auto none = d.newText(kNoResults, font, 18, kInk);
        none->setPosition(left + width / 2, top + kChartHeight / 2);
        view.insert(none);
        return;
    }

    const std::vector<QuizResult> shown = latestResults(results, kBars);
    // Divided by the full number of bars, not by those shown, so bars keep their width and a short
    // history leaves the right side empty. At a width of 320 the plot is 250 wide, each slot 25
    // and each bar 15.
    const double slot = width / static_cast<double>(kBars);
    const double barWidth = std::floor(slot * 0.62);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QuizResult& r = shown[i];
        // A share of 0.5 gives a bar 75 high; a share of 0 gives 2.
        const double height = std::max(kMinBar, kChartHeight * rightShare(r));
        const double x = left + slot * (static_cast<double>(i) + 0.5);
        // Any mode other than "test" is coloured, and named below, as an exercise.
        auto bar = d.newRect(barWidth, height, r.mode == "test" ? kTestBar : kExerciseBar, 2);
        bar->setId("result_bar_" + std::to_string(i + 1));
        // The total never falls below the number answered: 10 shown with 4 right and 8 wrong
        // counts as 12.
        const int shownOf = std::max(r.shown, r.right + r.wrong);
        // A reader hears each bar as what it shows: the mode and the score.
        bar->setAccessRole(engine::AccessRole::Image);
        bar->setAccessName(std::string(r.mode == "test" ? "Test" : "Exercise") + ": " + std::to_string(r.right)
                           + " of " + std::to_string(shownOf) + " right");
        // Positions are centres, so half the height is taken off to keep the bar's foot on the
        // zero line.
        bar->setPosition(x, bottom - height / 2);
        view.insert(bar);
        auto score = d.newText(std::to_string(r.right) + "/" + std::to_string(shownOf), font, 9, kQuiet);
        // The bar says it already.
        score->setAccessRole(engine::AccessRole::None);
        score->setPosition(x, bottom - height - 8);
        view.insert(score);
    }
}

void ScrProgress::addLegend(engine::Group& view, double y)
{
    const engine::Display& d = m_context.display;
    const double W = m_context.globals.W;
    const std::string& font = m_context.myApp.font;
    const struct {
        const char* name;
        engine::Color color;
        double x;
    } keys[] = { { "Exercise", kExerciseBar, W / 2 - 70 }, { "Test", kTestBar, W / 2 + 40 } };
    for (const auto& key : keys) {
        auto swatch = d.newRect(12, 12, key.color, 2);
        swatch->setPosition(key.x, y);
        view.insert(swatch);
        engine::TextStyle style;
        style.font = font;
        style.size = 13;
        style.color = kInk;
        style.align = engine::TextAlign::Left;
        style.box = engine::Size { 80, 0 };
        auto name = d.newText(key.name, style);
        // The text box is 80 wide, so this centre puts its left edge 12 from the swatch's centre,
        // 6 clear of the swatch.
        name->setPosition(key.x + 12 + 40, y);
        view.insert(name);
    }
}

void ScrProgress::addMissed(engine::Group& view, const std::vector<QuizResult>& results, double top)
{
    const engine::Display& d = m_context.display;
    const double W = m_context.globals.W;
    const double H = m_context.globals.H;
    const double boxWidth = W - 2 * kSideMargin;

    engine::TextStyle heading;
    heading.font = m_context.myApp.fontBold;
    heading.size = 15;
    heading.color = kInk;
    heading.align = engine::TextAlign::Left;
    heading.box = engine::Size { boxWidth, 0 };
    auto title = d.newText("Missed most often", heading);
    title->setAccessRole(engine::AccessRole::Heading);
    title->setPosition(W / 2, top);
    view.insert(title);

    // As many as fit above the banner.
    const double first = top + 14 + kMissedLineHeight / 2;
    // Measured from the top edge of the first entry, not its middle, down to 6 above the banner.
    const double room = H - kBannerHeight - 6 - (first - kMissedLineHeight / 2);
    // Clamped before the cast, as converting a negative double to an unsigned type is undefined.
    // With top at 282 and a height of 480, room is 128 and 3 entries fit; at 568 it is 216 and 5
    // fit.
    const auto fit = static_cast<std::size_t>(std::max(0.0, std::floor(room / kMissedLineHeight)));
    const std::vector<MissedOften> missed = mostMissed(results, std::min(fit, kMostMissed));

    engine::TextStyle line;
    line.font = m_context.myApp.font;
    line.size = 12;
    line.minSize = 9;
    line.color = kInk;
    line.align = engine::TextAlign::Left;
    // Four less than the step between entries, which keeps neighbours apart.
    line.box = engine::Size { boxWidth, kMissedLineHeight - 4 };
    if (missed.empty()) {
        auto none = d.newText("No questions missed.", line);
        none->setPosition(W / 2, first);
        view.insert(none);
        return;
    }
    for (std::size_t i = 0; i < missed.size(); ++i) {
        auto text = d.newText(missedLine(missed[i]), line);
        text->setId("missed_" + std::to_string(i + 1));
        text->setPosition(W / 2, first + kMissedLineHeight * static_cast<double>(i));
        view.insert(text);
    }
}

} // namespace app
