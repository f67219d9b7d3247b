// A quiz screen: one question at a time over a panel, four answer boxes, counters, a tick or a cross, and
// "Exit", "Previous" and "Next"; the test adds its countdown. The exercise and the test differ only by data.
#pragma once

#include "app/audio/quiz_audio.h"
#include "app/screens/quiz.h"
#include "app/screens/quiz_mode.h"
#include "app/screens/quiz_view.h"
#include "app/screens/screen_context.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/rect.h"
#include "engine/display/text.h"
#include "engine/screens/screen.h"

#include <array>
#include <optional>
#include <string>

namespace engine {
struct ShapeButtonStyle;
}

namespace app {

// What tells the two quiz screens apart, besides the quiz rules of their mode (the test's clock label
// comes with its countdown).
struct QuizScreenLook {
    engine::Color background;
    double choiceTextSize { 20 };
    double rowDistance { 80 };  // Between the two rows of answer boxes, centre to centre.
};

class QuizScreen : public engine::Screen, public QuizView {
public:
    // The module's first load: the generator is seeded with the time and the question group is made.
    QuizScreen(const ScreenContext& context, const QuizMode& mode, const QuizScreenLook& look);
    ~QuizScreen() override;

    void create(engine::Group& view) override;
    void didShow() override;
    void willHide() override;
    void viewDestroyed() override;

    void showQuestion(const QuestionTexts& texts) override;
    void cleanQuestionGroup() override;
    void showMark(QuizMark mark) override;
    void setRightCounter(const std::string& text) override;
    void setWrongCounter(const std::string& text) override;
    void showCorrectAnswer(const std::string& line) override;
    void setClockLabel(const std::string& text) override;
    void praiseAnswer() override;
    void showRightAnswer(const std::string& answer, const std::string& choice) override;
    void showScore(int right, int questionCount) override;

    const Quiz& quiz() const { return m_quiz; }
    const QuizAudio& audio() const { return m_audio; }

private:
    QuizServices quizServices();
    engine::Point boxCentre(int index) const;
    double lowerRowY() const;

    void addClockLabel(engine::Group& view);
    void addPanelAndBoxes(engine::Group& view);
    void addButtons(engine::Group& view);
    void addButton(engine::Group& view, const std::string& id, const engine::ShapeButtonStyle& style, double x);
    engine::TextPtr addCounter(engine::Group& view, const char* icon, double iconX, const char* id);
    engine::ImagePtr addMark(engine::Group& view, const char* image, const char* id);
    void onRelease(const std::string& id);
    // The light on the box whose choice is being read, or none.
    void lightReading(std::optional<int> choice);

    ScreenContext m_context;
    const QuizMode& m_mode;
    const QuizScreenLook m_look;
    Quiz m_quiz;
    QuizAudio m_audio;
    // Lives outside the view, above it, for the whole run: the texts of the question on screen.
    engine::GroupPtr m_questionGroup;
    // In the question group, under the choices' texts: lights the box being read. It goes with the group.
    engine::RectPtr m_readingLight;

    // The elements of the current view; they go with it.
    std::array<engine::ImagePtr, 4> m_boxes;
    std::array<engine::ListenerId, 4> m_boxTaps {};
    engine::TextPtr m_rightText;
    engine::TextPtr m_wrongText;
    engine::TextPtr m_clock;
    engine::ImagePtr m_yes;
    engine::ImagePtr m_no;
};

} // namespace app
