// Building a quiz screen and carrying out what its quiz asks of it.
#include "app/screens/quiz_screen.h"

#include "app/globals.h"
#include "app/myapp.h"
#include "app/results/results_file.h"
#include "app/screens/question_fit.h"
// The stopwatch module is loaded with the quiz screens, though the test keeps its own count.
#include "app/stopwatch.h"
#include "app/screens/scr_main.h"
#include "app/utility.h"
#include "engine/core/event_loop.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/screens/screen_manager.h"
#include "engine/widgets/push_button.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace app {

namespace {

const char* const kLetters[4] = { "A", "B", "C", "D" };
const char* const kBoxImages[4] = { "images/box_a.png", "images/box_b.png", "images/box_c.png", "images/box_d.png" };

// The elements' sizes, in content units; the question's and the choices' boxes are shared with the
// question-file checker.
constexpr engine::Size kPanelSize { 310, 140 };
constexpr engine::Size kBoxSize { 100, 50 };
constexpr double kIconSize = 20;  // The counters' small tick and cross.
constexpr double kMarkSize = 60;  // The large tick and cross.
constexpr engine::Size kExitSize { 60, 40 };
constexpr engine::Size kNavigationSize { 100, 40 };
constexpr double kButtonRadius = 12;
constexpr double kLabelSize = 18;
constexpr double kCounterTextSize = 20;
constexpr double kAnswerLineSize = 20;
constexpr double kClockTextSize = 30;
// The standard phone banner, which the ad network lays along the bottom edge.
constexpr double kBannerHeight = 50;

// The spaces between them.
constexpr double kCounterY = 22;          // Centre of the counters' row, from the top of the content area.
constexpr double kEdgeInset = 14;         // From a side of the screen to the counters' icons.
constexpr double kIconTextGap = 6;        // From a counter's icon to its number.
constexpr double kCounterTextRoom = 40;   // Beside the wrong counter's icon, for its number.
constexpr double kCountersToPanel = 15;
constexpr double kPanelToBoxes = 10;
constexpr double kButtonGap = 15;         // Between the buttons of the bottom row.
constexpr double kAboveBanner = 8;        // From the bottom row to the banner's strip.
constexpr double kMarkDrop = 70;          // Below the upper row: in the lower row's gap, rows 60 or 80 apart.
constexpr double kAnswerLineDrop = 16;    // From the lower boxes' bottom edge, or the mark's when lower, to the answer line's centre.
constexpr double kClockDrop = 2;          // Its larger digits sit a little lower to look level with the counters.

// The places that follow from them.
constexpr double kPanelY = kCounterY + kIconSize / 2 + kCountersToPanel + kPanelSize.height / 2;
constexpr double kFirstRowY = kPanelY + kPanelSize.height / 2 + kPanelToBoxes + kBoxSize.height / 2;
// Wide enough apart for the large tick or cross to sit between the lower two boxes.
constexpr double kColumnOffset = (kBoxSize.width + kMarkSize) / 2;
constexpr double kMarkY = kFirstRowY + kMarkDrop;
constexpr double kButtonRowClearance = kBannerHeight + kAboveBanner + kNavigationSize.height / 2;
constexpr double kRightCounterX = kEdgeInset + kIconSize / 2;

const engine::Color kBlack = engine::Color::rgb(0, 0, 0);
const engine::Color kRed = engine::Color::rgb(220, 30, 30);
const engine::Color kBlue = engine::Color::rgb(30, 90, 220);
// After a wrong answer, a ring around the right box: a deep green that stands out from the green and
// yellow backgrounds by more than 3:1. It lies a little way out, so that the screen's own colour shows
// between it and the box's border.
const engine::Color kRightRing = engine::Color::rgb(0, 100, 40);
constexpr double kRightRingWidth = 3;
constexpr double kRightRingOutset = 5;
// The box being read: a warm glow over the tile, edged in the speaker's blue.
const engine::Color kReadingFill = engine::Color::rgb(255, 236, 110, 150);
const engine::Color kReadingEdge = engine::Color::rgb(20, 90, 180);
constexpr double kReadingEdgeWidth = 3;
constexpr double kBoxRadius = 12;  // The box pictures' own corners.
// The light lies this far outside a box: clear of its neighbours and of the large tick and cross.
constexpr double kRingOutset = 3;

// The prefix of the correct-answer line, before its letter.
const std::string kAnswerPrefix = "Answer：";

// The countdown's "MM:SS" as a screen reader says it: "9 minutes 55 seconds left".
std::string spokenClock(const std::string& label)
{
    int minutes = 0;
    int seconds = 0;
    if (std::sscanf(label.c_str(), "%d:%d", &minutes, &seconds) != 2)
        return label;
    auto count = [](int n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    std::string spoken;
    if (minutes > 0)
        spoken = count(minutes, "minute");
    if (seconds > 0 || minutes == 0)
        spoken += (spoken.empty() ? "" : " ") + count(seconds, "second");
    return spoken + " left";
}

// "Exit": flat, its label red also while pressed.
engine::ShapeButtonStyle exitStyle(const std::string& font)
{
    engine::ShapeButtonStyle style;
    style.label = "Exit";
    style.width = kExitSize.width;
    style.height = kExitSize.height;
    style.cornerRadius = kButtonRadius;
    style.font = font;
    style.fontSize = kLabelSize;
    style.fill = engine::Color::rgb(255, 255, 255);
    style.pressedFill = engine::Color::rgb(255, 228, 228);
    style.stroke = engine::Color::rgb(220, 30, 30, 120);
    style.strokeWidth = 1.5;
    style.labelColor = kRed;
    style.pressedLabelColor = kRed;
    style.look = engine::ButtonLook::Flat;
    return style;
}

// "Previous" and "Next": embossed, their labels blue, red while pressed.
engine::ShapeButtonStyle navigationStyle(const std::string& font, const std::string& label)
{
    engine::ShapeButtonStyle style = exitStyle(font);
    style.label = label;
    style.width = kNavigationSize.width;
    style.height = kNavigationSize.height;
    style.pressedFill = engine::Color::rgb(235, 240, 255);
    style.stroke = engine::Color::rgb(30, 90, 220, 90);
    style.labelColor = kBlue;
    style.pressedLabelColor = kRed;
    style.look = engine::ButtonLook::Embossed;
    return style;
}

} // namespace

QuizScreen::QuizScreen(const ScreenContext& context, const QuizMode& mode, const QuizScreenLook& look)
    : m_context(context), m_mode(mode), m_look(look), m_quiz(mode, quizServices(), *this),
      m_audio(context.audio, context.loop, context.readAloud)
{
    m_audio.setOnReading([this](std::optional<int> choice) { lightReading(choice); });
    m_context.random.seed(static_cast<std::uint64_t>(m_context.loop.clock().epochSeconds()));
    m_questionGroup = m_context.display.newGroup();
    m_context.stage.layer(engine::Layer::Overlay).insert(m_questionGroup);
}

QuizScreen::~QuizScreen()
{
    m_quiz.stopClock();
    m_questionGroup->removeSelf();
}

QuizServices QuizScreen::quizServices()
{
    QuizServices services(m_context.loop, m_context.random, m_context.console);
    services.questions = m_context.questions;
    MyApp& myApp = m_context.myApp;
    services.onStart = [&myApp](const std::shared_ptr<const QuestionList>& list) { myApp.math_query_list = list; };
    // Read at each call: start-up defines it after the screens are registered, and tests stand in for it.
    services.ShowAlert = [&myApp](const std::string& message) {
        if (myApp.ShowAlert)
            myApp.ShowAlert(message);
    };
    if (const ResultsFile* results = m_context.results)
        services.onResult = [results](const QuizResult& result) { results->append(result); };
    return services;
}

engine::Point QuizScreen::boxCentre(int index) const
{
    const double x = m_context.globals.W / 2 + (index % 2 == 0 ? -kColumnOffset : kColumnOffset);
    const double y = index < 2 ? kFirstRowY : lowerRowY();
    return { x, y };
}

double QuizScreen::lowerRowY() const
{
    return kFirstRowY + m_look.rowDistance;
}

void QuizScreen::create(engine::Group& view)
{
    m_context.stage.setBackground(m_look.background);
    m_quiz.prepare();

    if (m_mode.clock == QuizClock::Countdown)
        addClockLabel(view);
    addPanelAndBoxes(view);
    addButtons(view);

    const double W = m_context.globals.W;
    m_rightText = addCounter(view, "images/yes.png", kRightCounterX, "rightText");
    m_wrongText = addCounter(view, "images/no.png", W - kRightCounterX - kCounterTextRoom, "wrongText");
    setRightCounter(m_rightText->text());
    setWrongCounter(m_wrongText->text());

    m_yes = addMark(view, "images/yes.png", "btn_yes");
    m_no = addMark(view, "images/no.png", "btn_no");
    // What the marks tell a seeing pupil, said to one who cannot see them.
    m_yes->setAccessRole(engine::AccessRole::Status);
    m_yes->setAccessName("Right");
    m_no->setAccessRole(engine::AccessRole::Status);
    m_no->setAccessName("Wrong");
}

void QuizScreen::addClockLabel(engine::Group& view)
{
    const engine::Display& d = m_context.display;
    m_clock = d.newText(Quiz::clockText(m_mode.clockSeconds), engine::kSystemFontBold, kClockTextSize, kBlack);
    m_clock->setPosition(m_context.globals.W / 2, kCounterY + kClockDrop);
    m_clock->setId("clock");
    m_clock->setAccessRole(engine::AccessRole::Timer);
    m_clock->setAccessName(spokenClock(m_clock->text()));
    view.insert(m_clock);
}

void QuizScreen::addPanelAndBoxes(engine::Group& view)
{
    const engine::Display& d = m_context.display;
    auto panel = d.newImage("images/comments.png", kPanelSize.width, kPanelSize.height);
    panel->setPosition(m_context.globals.W / 2, kPanelY);
    view.insert(panel);
    if (auto speaker = m_audio.makeSpeakerButton(d, { m_context.globals.W / 2 + kSpeakerOffset.x, kPanelY + kSpeakerOffset.y },
                                                 kSpeakerSize))
        view.insert(speaker);

    for (int i = 0; i < 4; ++i) {
        auto box = d.newImage(kBoxImages[i], kBoxSize.width, kBoxSize.height);
        const engine::Point c = boxCentre(i);
        box->setPosition(c.x, c.y);
        box->setId(kLetters[i]);
        box->setKeyRole(engine::KeyRole::Focusable);
        const std::string letter = kLetters[i];
        m_boxTaps[i] = box->addTapListener([this, letter](const engine::TapEvent&) {
            m_quiz.onAnswerTap(letter);
            return true;
        });
        view.insert(box);
        m_boxes[i] = box;
    }
}

void QuizScreen::addButtons(engine::Group& view)
{
    const std::string& font = m_context.myApp.fontBold;
    struct RowButton {
        const char* id;
        engine::ShapeButtonStyle style;
    };
    const RowButton row[] = {
        { "exit", exitStyle(font) },
        { "P", navigationStyle(font, "Previous") },
        { "N", navigationStyle(font, "Next") },
    };

    // Side by side, centred as one row.
    double rowWidth = kButtonGap * (std::size(row) - 1);
    for (const RowButton& b : row)
        rowWidth += b.style.width;
    double left = m_context.globals.W / 2 - rowWidth / 2;
    for (const RowButton& b : row) {
        addButton(view, b.id, b.style, left + b.style.width / 2);
        left += b.style.width + kButtonGap;
    }
}

void QuizScreen::addButton(engine::Group& view, const std::string& id, const engine::ShapeButtonStyle& style,
                           double x)
{
    auto button = engine::PushButton::create(m_context.display, id, style);
    button->setPosition(x, m_context.globals.H - kButtonRowClearance);
    button->setOnRelease([this](engine::PushButton& b) { onRelease(b.id()); });
    // Escape leaves the quiz as "Exit" does.
    if (id == "exit")
        button->setKeyRole(engine::KeyRole::Cancel);
    view.insert(button);
}

engine::TextPtr QuizScreen::addCounter(engine::Group& view, const char* icon, double iconX, const char* id)
{
    const engine::Display& d = m_context.display;
    auto image = d.newImage(icon, kIconSize, kIconSize);
    image->setPosition(iconX, kCounterY);
    view.insert(image);

    engine::TextStyle style;
    style.font = m_context.myApp.font;
    style.size = kCounterTextSize;
    style.color = kBlack;
    style.align = engine::TextAlign::Left;
    auto text = d.newText("0", style);
    text->setAnchor(0, 0.5);
    text->setPosition(iconX + kIconSize / 2 + kIconTextGap, kCounterY);
    text->setId(id);
    view.insert(text);
    return text;
}

engine::ImagePtr QuizScreen::addMark(engine::Group& view, const char* image, const char* id)
{
    auto mark = m_context.display.newImage(image, kMarkSize, kMarkSize);
    mark->setPosition(m_context.globals.W / 2, kMarkY);
    mark->setId(id);
    mark->setVisible(false);
    view.insert(mark);
    return mark;
}

void QuizScreen::didShow()
{
    m_audio.startQuiz();
    m_quiz.fn_game();
}

void QuizScreen::willHide()
{
    m_quiz.stopClock();
    m_context.utility.CleanGroup(m_questionGroup.get());
    m_audio.clearQuestion();
    m_readingLight.reset();
    for (int i = 0; i < 4; ++i)
        if (m_boxes[i])
            m_boxes[i]->removeListener(m_boxTaps[i]);
}

void QuizScreen::viewDestroyed()
{
    // The elements went with the view; a late call from the quiz then finds nothing to draw on.
    m_boxes = {};
    m_boxTaps = {};
    m_rightText.reset();
    m_wrongText.reset();
    m_clock.reset();
    m_yes.reset();
    m_no.reset();
}

void QuizScreen::onRelease(const std::string& id)
{
    if (m_context.tryInterstitial)
        m_context.tryInterstitial();
    if (id == "exit")
        m_context.screens.gotoScreen(ScrMain::kName, engine::ScreenManager::kDefaultFade);
    else
        m_quiz.onNavigate(id);
}

void QuizScreen::showQuestion(const QuestionTexts& texts)
{
    const engine::Display& d = m_context.display;
    m_readingLight = d.newRect(kBoxSize.width + 2 * kRingOutset, kBoxSize.height + 2 * kRingOutset, kReadingFill,
                               kBoxRadius + kRingOutset);
    m_readingLight->setStroke(kReadingEdge, kReadingEdgeWidth);
    m_readingLight->setId("reading_box");
    m_readingLight->setVisible(false);
    m_questionGroup->insert(m_readingLight);
    // Drawn smaller still when that keeps a long question clear of the speaker button.
    auto query = d.newText(texts.question, questionStyleFor(d.shaper(), texts.question, m_context.myApp.font));
    query->setPosition(m_context.globals.W / 2, kPanelY);
    query->setId("query_text");
    query->setAccessRole(engine::AccessRole::Heading);
    m_questionGroup->insert(query);

    // All four at one size, the one the longest fits at.
    const engine::TextStyle choice = choicesStyleFor(d.shaper(), texts.choices, m_context.myApp.font, m_look.choiceTextSize);
    for (int i = 0; i < 4; ++i) {
        auto text = d.newText(texts.choices[static_cast<std::size_t>(i)], choice);
        const engine::Point c = boxCentre(i);
        text->setPosition(c.x, c.y);
        // The box says it: "A: 10".
        text->setAccessRole(engine::AccessRole::None);
        m_questionGroup->insert(text);
        if (m_boxes[static_cast<std::size_t>(i)]) {
            const std::string& line = texts.choices[static_cast<std::size_t>(i)];
            const std::string letter = kLetters[i];
            const std::string choice = line.rfind(letter + ":", 0) == 0 ? line.substr(letter.size() + 1) : line;
            m_boxes[static_cast<std::size_t>(i)]->setAccessName(letter + ": " + choice);
        }
    }
    m_audio.setQuestion(texts.spoken);
}

void QuizScreen::cleanQuestionGroup()
{
    m_context.utility.CleanGroup(m_questionGroup.get());
    m_audio.clearQuestion();
    m_readingLight.reset();
}

void QuizScreen::showMark(QuizMark mark)
{
    if (m_yes)
        m_yes->setVisible(mark == QuizMark::Tick);
    if (m_no)
        m_no->setVisible(mark == QuizMark::Cross);
    // A mark is shown only for the answer just given.
    if (mark != QuizMark::None)
        m_audio.playAnswer(mark == QuizMark::Tick ? AnswerResult::Right : AnswerResult::Wrong);
}

void QuizScreen::setRightCounter(const std::string& text)
{
    if (!m_rightText)
        return;
    m_rightText->setText(text);
    m_rightText->setAccessName("Right: " + text);
}

void QuizScreen::setWrongCounter(const std::string& text)
{
    if (!m_wrongText)
        return;
    m_wrongText->setText(text);
    m_wrongText->setAccessName("Wrong: " + text);
}

void QuizScreen::showCorrectAnswer(const std::string& line)
{
    auto text = m_context.display.newText(line, m_context.myApp.font, kAnswerLineSize, kRed);
    // Under the boxes, and in the test, where the rows are closer, under the large cross that reaches below them.
    const double above = std::max(lowerRowY() + kBoxSize.height / 2, kMarkY + kMarkSize / 2);
    text->setPosition(m_context.globals.W / 2, above + kAnswerLineDrop);
    text->setId("answer");
    m_questionGroup->insert(text);
    if (m_no) {
        const std::string letter = line.rfind(kAnswerPrefix, 0) == 0 ? line.substr(kAnswerPrefix.size()) : line;
        m_no->setAccessName("Wrong, the answer is " + letter);
    }
}

void QuizScreen::praiseAnswer()
{
    m_audio.praise();
}

void QuizScreen::showRightAnswer(const std::string& answer, const std::string& choice)
{
    for (int i = 0; i < 4; ++i) {
        if (answer != kLetters[i])
            continue;
        auto ring = m_context.display.newRect(kBoxSize.width + 2 * kRightRingOutset, kBoxSize.height + 2 * kRightRingOutset,
                                              engine::Color::rgb(0, 0, 0, 0), kBoxRadius + kRightRingOutset);
        ring->setStroke(kRightRing, kRightRingWidth);
        const engine::Point c = boxCentre(i);
        ring->setPosition(c.x, c.y);
        ring->setId("right_box");
        // Above the texts, around the box: taps pass through it to the box, as through the texts.
        m_questionGroup->insert(ring);
    }
    m_audio.sayRightAnswer(answer, choice);
}

void QuizScreen::showScore(int right, int questionCount)
{
    m_audio.sayScore(right, questionCount);
}

void QuizScreen::lightReading(std::optional<int> choice)
{
    if (!m_readingLight)
        return;
    m_readingLight->setVisible(choice.has_value());
    if (choice) {
        const engine::Point c = boxCentre(*choice);
        m_readingLight->setPosition(c.x, c.y);
    }
}

void QuizScreen::setClockLabel(const std::string& text)
{
    if (!m_clock)
        return;
    m_clock->setText(text);
    m_clock->setAccessName(spokenClock(text));
}

} // namespace app
