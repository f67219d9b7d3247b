// Building a quiz screen and carrying out what its quiz asks of it.
#include "app/screens/quiz_screen.h"

#include "app/main.h"
// The stopwatch module is loaded with the quiz screens, though the test keeps its own count.
#include "app/stopwatch.h"
#include "app/screens/scr_main.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"
#include "engine/widgets/push_button.h"

namespace app {

namespace {

const char* const kLetters[4] = { "A", "B", "C", "D" };
const char* const kBoxImages[4] = { "images/box_a.png", "images/box_b.png", "images/box_c.png", "images/box_d.png" };

// Vertical places, from the top of the content area; the bottom row keeps clear of the banner's strip.
constexpr double kCounterY = 22;
constexpr double kPanelY = 117;
constexpr double kFirstRowY = 222;
constexpr double kMarkY = 292;
// Wide enough apart for the large tick or cross to sit between the lower two boxes.
constexpr double kColumnOffset = 80;
constexpr double kBannerClearance = 78;

const engine::Color kBlack = engine::Color::rgb(0, 0, 0);
const engine::Color kRed = engine::Color::rgb(220, 30, 30);
const engine::Color kBlue = engine::Color::rgb(30, 90, 220);

} // namespace

QuizScreen::QuizScreen(Main& main, const QuizMode& mode, const QuizScreenLook& look)
    : m_main(main), m_look(look), m_quiz(mode, main, *this)
{
    engine::Runtime& rt = m_main.runtime();
    m_main.random().seed(static_cast<std::uint64_t>(rt.clock().epochSeconds()));
    m_questionGroup = rt.display().newGroup();
    rt.stage().layer(engine::Layer::Overlay).insert(m_questionGroup);
}

QuizScreen::~QuizScreen()
{
    m_quiz.stopClock();
    m_questionGroup->removeSelf();
}

engine::Point QuizScreen::boxCentre(int index) const
{
    const double W = m_main.globals().W;
    const double x = W / 2 + (index % 2 == 0 ? -kColumnOffset : kColumnOffset);
    const double y = kFirstRowY + (index < 2 ? 0 : m_look.rowDistance);
    return { x, y };
}

void QuizScreen::create(engine::Group& view)
{
    engine::Runtime& rt = m_main.runtime();
    const engine::Display& d = rt.display();
    const MyApp& myApp = m_main.myApp();
    const double W = m_main.globals().W;
    const double H = m_main.globals().H;

    rt.stage().setBackground(m_look.background);
    m_quiz.prepare();

    if (m_look.clockLabel) {
        m_clock = d.newText("10:00", engine::kSystemFontBold, 30, kBlack);
        m_clock->setPosition(W / 2, kCounterY + 2);
        m_clock->setId("clock");
        view.insert(m_clock);
    }

    auto panel = d.newImage("images/comments.png", 310, 140);
    panel->setPosition(W / 2, kPanelY);
    view.insert(panel);

    for (int i = 0; i < 4; ++i) {
        auto box = d.newImage(kBoxImages[i], 100, 50);
        const engine::Point c = boxCentre(i);
        box->setPosition(c.x, c.y);
        box->setId(kLetters[i]);
        const std::string letter = kLetters[i];
        m_boxTaps[i] = box->addTapListener([this, letter](const engine::TapEvent&) {
            m_quiz.onAnswerTap(letter);
            return true;
        });
        view.insert(box);
        m_boxes[i] = box;
    }

    engine::ShapeButtonStyle exit;
    exit.label = "Exit";
    exit.width = 60;
    exit.height = 40;
    exit.cornerRadius = 12;
    exit.font = myApp.fontBold;
    exit.fontSize = 18;
    exit.fill = engine::Color::rgb(255, 255, 255);
    exit.pressedFill = engine::Color::rgb(255, 228, 228);
    exit.stroke = engine::Color::rgb(220, 30, 30, 120);
    exit.strokeWidth = 1.5;
    exit.labelColor = kRed;
    exit.pressedLabelColor = kRed;
    exit.look = engine::ButtonLook::Flat;

    engine::ShapeButtonStyle nav = exit;
    nav.width = 100;
    nav.fill = engine::Color::rgb(255, 255, 255);
    nav.pressedFill = engine::Color::rgb(235, 240, 255);
    nav.stroke = engine::Color::rgb(30, 90, 220, 90);
    nav.labelColor = kBlue;
    nav.pressedLabelColor = kRed;
    nav.look = engine::ButtonLook::Embossed;

    // Exit, Previous and Next side by side, centred as one row.
    const double rowY = H - kBannerClearance;
    const double gap = 15;
    const double left = W / 2 - (60 + 100 + 100 + 2 * gap) / 2;
    struct Place {
        std::string id;
        std::string label;
        double x;
        const engine::ShapeButtonStyle* style;
    };
    const Place places[] = {
        { "exit", "Exit", left + 30, &exit },
        { "P", "Previous", left + 60 + gap + 50, &nav },
        { "N", "Next", left + 60 + gap + 100 + gap + 50, &nav },
    };
    for (const Place& p : places) {
        engine::ShapeButtonStyle style = *p.style;
        style.label = p.label;
        auto button = engine::PushButton::create(d, p.id, style);
        button->setPosition(p.x, rowY);
        button->setOnRelease([this](engine::PushButton& b) { onRelease(b.id()); });
        view.insert(button);
    }

    auto counter = [&](const char* icon, double iconX) {
        auto image = d.newImage(icon, 20, 20);
        image->setPosition(iconX, kCounterY);
        view.insert(image);
        engine::TextStyle style;
        style.font = myApp.font;
        style.size = 20;
        style.color = kBlack;
        style.align = engine::TextAlign::Left;
        auto text = d.newText("0", style);
        text->setAnchor(0, 0.5);
        text->setPosition(iconX + 16, kCounterY);
        view.insert(text);
        return text;
    };
    m_rightText = counter("images/yes.png", 24);
    m_rightText->setId("rightText");
    m_wrongText = counter("images/no.png", W - 64);
    m_wrongText->setId("wrongText");

    m_yes = d.newImage("images/yes.png", 60, 60);
    m_yes->setPosition(W / 2, kMarkY);
    m_yes->setId("btn_yes");
    m_yes->setVisible(false);
    view.insert(m_yes);
    m_no = d.newImage("images/no.png", 60, 60);
    m_no->setPosition(W / 2, kMarkY);
    m_no->setId("btn_no");
    m_no->setVisible(false);
    view.insert(m_no);
}

void QuizScreen::didShow()
{
    m_quiz.fn_game();
}

void QuizScreen::willHide()
{
    m_quiz.stopClock();
    m_main.utility().CleanGroup(m_questionGroup.get());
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
    m_main.ads().tryInterstitial();
    if (id == "exit")
        m_main.runtime().screens().gotoScreen(ScrMain::kName, engine::ScreenManager::kDefaultFade);
    else
        m_quiz.onNavigate(id);
}

void QuizScreen::showQuestion(const QuestionTexts& texts)
{
    const engine::Display& d = m_main.runtime().display();
    const double W = m_main.globals().W;
    engine::TextStyle question;
    question.font = m_main.myApp().font;
    question.size = 18;
    question.color = kBlack;
    question.box = engine::Size { 290, 130 };
    auto query = d.newText(texts.question, question);
    query->setPosition(W / 2, kPanelY);
    query->setId("query_text");
    m_questionGroup->insert(query);

    for (int i = 0; i < 4; ++i) {
        engine::TextStyle choice;
        choice.font = m_main.myApp().font;
        choice.size = m_look.choiceTextSize;
        choice.color = kBlack;
        choice.box = engine::Size { 50, 30 };
        auto text = d.newText(texts.choices[static_cast<std::size_t>(i)], choice);
        const engine::Point c = boxCentre(i);
        text->setPosition(c.x, c.y);
        m_questionGroup->insert(text);
    }
}

void QuizScreen::cleanQuestionGroup()
{
    m_main.utility().CleanGroup(m_questionGroup.get());
}

void QuizScreen::showMark(QuizMark mark)
{
    if (m_yes)
        m_yes->setVisible(mark == QuizMark::Tick);
    if (m_no)
        m_no->setVisible(mark == QuizMark::Cross);
}

void QuizScreen::setRightCounter(const std::string& text)
{
    if (m_rightText)
        m_rightText->setText(text);
}

void QuizScreen::setWrongCounter(const std::string& text)
{
    if (m_wrongText)
        m_wrongText->setText(text);
}

void QuizScreen::showCorrectAnswer(const std::string& line)
{
    auto text = m_main.runtime().display().newText(line, m_main.myApp().font, 20, kRed);
    text->setPosition(m_main.globals().W / 2, kFirstRowY + m_look.rowDistance + 41);
    text->setId("answer");
    m_questionGroup->insert(text);
}

void QuizScreen::setClockLabel(const std::string& text)
{
    if (m_clock)
        m_clock->setText(text);
}

} // namespace app
