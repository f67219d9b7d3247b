// The quiz screens as a pupil meets them: when the question appears and goes, what its texts look like,
// where taps land, and that every navigation release takes the interstitial chance first.
#include "app/bank/question_store.h"
#include "engine/host/runtime.h"
#include "engine/gui/gui_toolkit.h"
#include "tests/support/quiz_screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace app {
namespace {

using namespace std::chrono_literals;

using testing_support::kExercise;

// Adds to the shared fixture a way to read the first choice as shown. The tests use it as the sign
// that a question is on the screen.
class QuizScreenTest : public testing_support::QuizScreenFixture {
protected:
    // Looks through the dump of shown objects for a text in the overlay layer that begins with
    // "A:". An empty result means that no question is shown. The kind is checked first, so "text"
    // is read only from text objects.
    std::string firstChoice()
    {
        for (const auto& j : t->harness().dump())
            if (j["kind"] == "text" && j["layer"] == "overlay" && j["text"].get<std::string>().rfind("A:", 0) == 0)
                return j["text"];
        return "";
    }
};

// Pins the moment to the millisecond: nothing at 399 ms, the question at 400.
TEST_F(QuizScreenTest, TheFirstQuestionComesWhenTheFadeInHasFinished)
{
    launch();
    ASSERT_TRUE(t->tapImage("button/btn_exec.png"));
    t->advance(399ms);
    EXPECT_EQ(firstChoice(), "") << "panel and boxes are empty while the screen fades in";
    // The counters belong to the screen itself and show already during the fade.
    EXPECT_TRUE(t->showsText("0"));
    t->advance(1ms);
    EXPECT_NE(firstChoice(), "");
}

// The pointer from the first visit is used again in the second, so the test relies on the screen
// object outliving its exit. What must be fresh is the quiz: the one from the first visit may not
// pass for running.
TEST_F(QuizScreenTest, AScreenBuiltAgainHasNoQuizRunningUntilItHasAppeared)
{
    launch();
    enter(kExercise);
    auto* exercise = screen(kExercise);
    ASSERT_NE(exercise, nullptr);
    EXPECT_EQ(exercise->quiz().stage(), QuizStage::Running);
    t->tapText("Exit");
    t->advance(500ms);
    t->tapImage("button/btn_exec.png");
    // Half of the 400 ms fade. The second 200 ms complete it and start the quiz.
    t->advance(200ms);
    EXPECT_EQ(exercise->quiz().stage(), QuizStage::NotStarted);
    t->advance(200ms);
    EXPECT_EQ(exercise->quiz().stage(), QuizStage::Running);
}

TEST_F(QuizScreenTest, OnExitTheQuestionVanishesAtOnceWhileTheScreenFadesOut)
{
    launch();
    enter(kExercise);
    ASSERT_TRUE(t->tapText("Exit"));
    // No time has passed since the tap, so the question must go within the tap itself and not with
    // the fade.
    EXPECT_EQ(firstChoice(), "");
    t->advance(200ms);
    const auto next = t->harness().findText("Next");
    ASSERT_TRUE(next.has_value()) << "the rest of the screen is still fading out";
    // 500 ms since the tap in all: the quiz screen is gone and the menu's title is back.
    t->advance(300ms);
    EXPECT_FALSE(t->showsText("Next"));
    EXPECT_TRUE(t->showsText("Numbrook Practice Questions and Test"));
}

TEST_F(QuizScreenTest, ATapOnAChoicesTextCountsForItsBox)
{
    launch();
    enter(kExercise);
    // The tap lands on the writing and not on the box's image, yet the console must name the box.
    ASSERT_TRUE(t->tapText(firstChoice()));
    EXPECT_EQ(t->harness().console().count("Object tapped: A"), 1);
}

TEST_F(QuizScreenTest, TheAnswerLineIsRedAndTheButtonLabelsUseThePlatformsBoldFont)
{
    // One device of each platform, as the fonts differ between them. Each launch starts a new app,
    // so the screen and texts are looked up again.
    for (const char* device : { "iphone-640x960", "android-800x1280" }) {
        launch(device);
        enter(kExercise);
        auto* exercise = screen(kExercise);
        ASSERT_NE(exercise, nullptr);
        const std::string answer(exercise->quiz().question(0).answer());
        // Picks a box that is sure to be wrong: A if the answer is D, otherwise D.
        const std::string wrong = answer == "D" ? "images/box_a.png" : "images/box_d.png";
        t->tapImage(wrong);
        // The colon here is the full-width character, not the ASCII one, and has to match the
        // screen's text exactly.
        const engine::Text* line = text("Answer：" + answer);
        ASSERT_NE(line, nullptr) << device;
        EXPECT_EQ(line->style().color, engine::Color::rgb(220, 30, 30)) << device;
        EXPECT_EQ(line->style().font, t->main().myApp().font);
        for (const char* label : { "Exit", "Previous", "Next" }) {
            ASSERT_NE(text(label), nullptr) << label;
            EXPECT_EQ(text(label)->style().font, t->main().myApp().fontBold) << device << " " << label;
        }
    }
}

// Compares the file's bytes around a quiz, then replaces the file in the middle of one. Answers
// must reach the file in neither case, and only the next quiz may see the new questions.
TEST_F(QuizScreenTest, NothingOfAQuizIsWrittenBackToTheWorkingCopy)
{
    launch();
    const std::string path = t->documentsDir() + "/p1maths.json";
    const std::string seeded = testing_support::readWhole(path);
    enter(kExercise);
    auto* exercise = screen(kExercise);
    ASSERT_NE(exercise, nullptr);
    t->tapImage("images/box_a.png");
    t->tapText("Next");
    t->tapImage("images/box_b.png");
    // The order is shuffled, so either box may be right or wrong. The sum is 2 in any case and
    // shows that both taps were counted.
    ASSERT_EQ(exercise->quiz().rightCount() + exercise->quiz().wrongCount(), 2);
    EXPECT_EQ(testing_support::readWhole(path), seeded);

    // A download rewrites the working copy during the quiz; the answers still stay in memory only.
    nlohmann::json downloaded = nlohmann::json::array();
    // C is the answer in all 30 records, so after the shuffle box C is right whichever question
    // comes first.
    for (int i = 1; i <= 30; ++i)
        downloaded.push_back({ { "question_en", "Q" + std::to_string(i) }, { "answer", "C" }, { "choicea", i },
                               { "choiceb", i + 1 }, { "choicec", i + 2 }, { "choiced", i + 3 } });
    ASSERT_TRUE(t->main().store().rewrite(downloaded.dump()));
    t->tapText("Previous");
    t->tapImage("images/box_c.png");
    t->tapText("Exit");
    t->advance(500ms);
    // The downloaded text has no such word, so finding it would mean that the old quiz had written
    // its state over the new file.
    EXPECT_EQ(testing_support::readWhole(path).find("answered"), std::string::npos);

    // The next quiz reads the new file, with nothing answered.
    enter(kExercise);
    EXPECT_EQ(exercise->quiz().questionCount(), 30u);
    EXPECT_EQ(exercise->quiz().rightCount(), 0);
    t->tapImage("images/box_c.png");
    EXPECT_EQ(exercise->quiz().rightCount(), 1);
}

// The arrangement the screens rely on, on every device: a 2 x 2 grid of boxes under the centred panel, the large
// mark in the lower row's gap at one height in both screens, the answer line under the boxes, and the button
// row, centred, between the boxes and the banner's strip.
TEST_F(QuizScreenTest, TheElementsKeepTheirArrangementOnEveryDevice)
{
    // What differs between the two screens: how to enter them, and how far apart the centres of
    // the two rows of boxes are.
    struct Screen {
        testing_support::QuizEntry quiz;
        double rowDistance;
    };
    const Screen screens[] = { { kExercise, 80 }, { testing_support::kTest, 60 } };
    const double kBannerHeight = 50;
    for (const char* device : { "iphone-640x960", "iphone-640x1136", "ipad-768x1024", "android-800x1280",
                                "android-1080x1920" }) {
        launch(device, engine::Surface::Offscreen);
        const double W = t->main().globals().W;
        const double H = t->main().globals().H;
        // Empty again for each device. The first screen only stores its height, and the second is
        // compared with it.
        std::optional<double> markY;
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(device) + " " + s.quiz.screen);
            enter(s.quiz);
            const auto* quizScreen = screen(s.quiz);
            ASSERT_NE(quizScreen, nullptr);
            const std::string answer(quizScreen->quiz().question(0).answer());
            // A wrong answer on purpose: it brings up the mark "btn_no" and the answer line, which
            // are both measured below.
            ASSERT_TRUE(t->tapImage(answer == "D" ? "images/box_a.png" : "images/box_d.png"));

            // Uses EXPECT because a fatal assertion cannot stand in a function that returns a
            // value. A missing element is reported by its id and gives empty bounds, so the
            // remaining checks still run.
            auto shown = [&](const std::string& id) {
                const auto b = t->harness().findId(id);
                EXPECT_TRUE(b.has_value()) << id;
                return b.value_or(engine::Bounds {});
            };
            const auto panel = t->harness().findImage("images/comments.png");
            ASSERT_TRUE(panel.has_value());
            const engine::Bounds a = shown("A"), b = shown("B"), c = shown("C"), d = shown("D");
            const engine::Bounds mark = shown("btn_no"), line = shown("answer");
            const engine::Bounds exit = shown("exit"), previous = shown("P"), next = shown("N");
            const engine::Bounds right = shown("rightText"), wrong = shown("wrongText");

            EXPECT_DOUBLE_EQ(panel->centre().x, W / 2);
            // Y grows downwards, so the panel's lower edge must not be below the top of the upper
            // boxes.
            EXPECT_LE(panel->y + panel->height, a.y);
            EXPECT_DOUBLE_EQ(a.y, b.y);
            EXPECT_DOUBLE_EQ(c.y, d.y);
            EXPECT_DOUBLE_EQ(a.x, c.x);
            EXPECT_DOUBLE_EQ(b.x, d.x);
            EXPECT_DOUBLE_EQ(c.centre().y - a.centre().y, s.rowDistance);
            // The midpoint of A and B lies on the screen's middle. As C and D share their x
            // values, the lower row is placed alike.
            EXPECT_DOUBLE_EQ((a.centre().x + b.centre().x) / 2, W / 2);

            EXPECT_DOUBLE_EQ(mark.centre().x, W / 2);
            // The mark must fit between C and D without touching their insides, and its centre
            // must lie within the height of that row.
            EXPECT_LE(c.x + c.width, mark.x);
            EXPECT_LE(mark.x + mark.width, d.x);
            EXPECT_GT(mark.centre().y, c.y);
            EXPECT_LT(mark.centre().y, c.y + c.height);
            if (markY) {
                EXPECT_DOUBLE_EQ(mark.centre().y, *markY) << "the mark sits at the same height in both screens";
            }
            markY = mark.centre().y;

            EXPECT_DOUBLE_EQ(line.centre().x, W / 2);
            EXPECT_GE(line.y, c.y + c.height);
            EXPECT_GE(line.y, mark.y + mark.height) << "the answer line is clear of the large mark";
            EXPECT_LE(line.y + line.height, exit.y);

            EXPECT_DOUBLE_EQ(exit.y, previous.y);
            EXPECT_DOUBLE_EQ(previous.y, next.y);
            EXPECT_LT(exit.x + exit.width, previous.x);
            EXPECT_LT(previous.x + previous.width, next.x);
            // Half-way between the left edge of Exit and the right edge of Next. With Exit at 100
            // and Next at 240 and 40 wide, the row's centre is (100 + 280) / 2 = 190.
            EXPECT_DOUBLE_EQ((exit.x + next.x + next.width) / 2, W / 2);
            EXPECT_LE(exit.y + exit.height, H - kBannerHeight);

            EXPECT_LT(right.x + right.width, W / 2);
            EXPECT_GT(wrong.x, W / 2);
            EXPECT_LE(wrong.x + wrong.width, W);
            // The lower of the two counters' bottom edges decides whether both are clear of the
            // panel.
            EXPECT_LE(std::max(right.y + right.height, wrong.y + wrong.height), panel->y);
            // The clock is checked only where it is shown, so its absence is no failure here.
            if (const auto clock = t->harness().findId("clock")) {
                EXPECT_DOUBLE_EQ(clock->centre().x, W / 2);
                EXPECT_LE(clock->y + clock->height, panel->y);
            }

            // Leaves by the menu, from which the next screen is entered.
            ASSERT_TRUE(t->tapText("Exit"));
            t->advance(500ms);
        }
    }
}

// Checks each way of leaving or moving on for exactly one draw, and the answer box for none.
TEST_F(QuizScreenTest, EveryNavigationReleaseDrawsTheChanceOnce)
{
    launch();
    // Each release draws once from the app's generator: after it, the generator is where one draw takes it.
    auto drawsOnce = [&](const std::function<void()>& release, const char* what) {
        // A copy taken before the release and moved on by one draw. If the release draws once,
        // both generators stand at the same place and give the same next number; with no draw or
        // two they would be out of step.
        engine::Random expected = t->main().random();
        expected.between(1, 3);
        release();
        engine::Random actual = t->main().random();
        EXPECT_EQ(actual.between(1, 1000000), expected.between(1, 1000000)) << what;
    };
    // The first visit of each screen seeds the generator anew, so the chances are counted from the second on.
    for (const char* button : { "button/btn_exec.png", "button/btn_test.png" }) {
        t->tapImage(button);
        t->advance(500ms);
        t->tapText("Exit");
        t->advance(500ms);
    }
    drawsOnce([&] { t->tapImage("button/btn_exec.png"); }, "the exercise button");
    t->advance(500ms);
    // There is no earlier question to go to, but the release must still draw.
    drawsOnce([&] { t->tapText("Previous"); }, "Previous on the first question");
    // After these fourteen, the next one is the fifteenth Next of the quiz and ends it.
    for (int i = 0; i < 14; ++i)
        t->tapText("Next");
    drawsOnce([&] { t->tapText("Next"); }, "the Next that ends the quiz");
    // No box was tapped, so the count of correct answers is 0. Seeing the message also proves that
    // the last Next did end the quiz.
    ASSERT_TRUE(t->showsText(" Exercise Complete！ \n\nCorrect：0"));
    t->tapText("Okay");
    drawsOnce([&] { t->tapText("Next"); }, "a Next after the end");
    // The message appears again after this Next and has to be closed before Exit can be tapped.
    t->tapText("Okay");
    drawsOnce([&] { t->tapText("Exit"); }, "Exit");
    t->advance(500ms);
    drawsOnce([&] { t->tapImage("button/btn_test.png"); }, "the test button");
    // An answer box takes no chance.
    t->advance(500ms);
    // This copy is not moved on, unlike the one in drawsOnce: after the tap the app's generator
    // must still give the same next number.
    engine::Random before = t->main().random();
    t->tapImage("images/box_a.png");
    EXPECT_EQ(t->main().random().between(1, 1000000), before.between(1, 1000000));
}

} // namespace
} // namespace app
