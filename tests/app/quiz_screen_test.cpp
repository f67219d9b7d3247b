// The quiz screens as a pupil meets them: when the question appears and goes, what its texts look like,
// where taps land, and that every navigation release takes the interstitial chance first.
#include "app/screens/quiz_screen.h"
#include "engine/host/runtime.h"
#include "engine/display/text.h"
#include "engine/gui/gui_toolkit.h"
#include "engine/screens/screen_manager.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using namespace std::chrono_literals;

class QuizScreenTest : public ::testing::Test {
protected:
    testing_support::RecordingAdSdk* ads = nullptr;
    std::unique_ptr<testing_support::TestApp> t;

    void launch(const std::string& device = "iphone-640x1136")
    {
        testing_support::TestAppOptions options(device);
        options.ads = testing_support::recordingAds(ads);
        t = std::make_unique<testing_support::TestApp>(options);
        t->advance(500ms);
    }
    const engine::Text* text(const std::string& s)
    {
        const engine::Text* found = nullptr;
        t->runtime().stage().forEachShown([&](const engine::DisplayObject& o, engine::Layer, double) {
            if (o.kind() == engine::Kind::Text && static_cast<const engine::Text&>(o).text() == s)
                found = static_cast<const engine::Text*>(&o);
        });
        return found;
    }
    std::string firstChoice()
    {
        for (const auto& j : t->harness().dump())
            if (j["kind"] == "text" && j["layer"] == "overlay" && j["text"].get<std::string>().rfind("A:", 0) == 0)
                return j["text"];
        return "";
    }
};

TEST_F(QuizScreenTest, TheFirstQuestionComesWhenTheFadeInHasFinished)
{
    launch();
    ASSERT_TRUE(t->tapImage("button/btn_exec.png"));
    t->advance(399ms);
    EXPECT_EQ(firstChoice(), "") << "panel and boxes are empty while the screen fades in";
    EXPECT_TRUE(t->showsText("0"));
    t->advance(1ms);
    EXPECT_NE(firstChoice(), "");
}

TEST_F(QuizScreenTest, AScreenBuiltAgainHasNoQuizRunningUntilItHasAppeared)
{
    launch();
    t->tapImage("button/btn_exec.png");
    t->advance(500ms);
    auto* screen = dynamic_cast<QuizScreen*>(t->runtime().screens().find("scr_exer"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->quiz().stage(), QuizStage::Running);
    t->tapText("Exit");
    t->advance(500ms);
    t->tapImage("button/btn_exec.png");
    t->advance(200ms);
    EXPECT_EQ(screen->quiz().stage(), QuizStage::NotStarted);
    t->advance(200ms);
    EXPECT_EQ(screen->quiz().stage(), QuizStage::Running);
}

TEST_F(QuizScreenTest, OnExitTheQuestionVanishesAtOnceWhileTheScreenFadesOut)
{
    launch();
    t->tapImage("button/btn_exec.png");
    t->advance(500ms);
    ASSERT_TRUE(t->tapText("Exit"));
    EXPECT_EQ(firstChoice(), "");
    t->advance(200ms);
    const auto next = t->harness().findText("Next");
    ASSERT_TRUE(next.has_value()) << "the rest of the screen is still fading out";
    t->advance(300ms);
    EXPECT_FALSE(t->showsText("Next"));
    EXPECT_TRUE(t->showsText("Numbrook Practice Questions and Test"));
}

TEST_F(QuizScreenTest, ATapOnAChoicesTextCountsForItsBox)
{
    launch();
    t->tapImage("button/btn_exec.png");
    t->advance(500ms);
    ASSERT_TRUE(t->tapText(firstChoice()));
    EXPECT_EQ(t->harness().console().count("Object tapped: A"), 1);
}

TEST_F(QuizScreenTest, TheAnswerLineIsRedAndTheButtonLabelsUseThePlatformsBoldFont)
{
    for (const char* device : { "iphone-640x960", "android-800x1280" }) {
        launch(device);
        t->tapImage("button/btn_exec.png");
        t->advance(500ms);
        auto* screen = dynamic_cast<QuizScreen*>(t->runtime().screens().find("scr_exer"));
        ASSERT_NE(screen, nullptr);
        const std::string answer(screen->quiz().question(0).answer());
        const std::string wrong = answer == "D" ? "images/box_a.png" : "images/box_d.png";
        t->tapImage(wrong);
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

TEST_F(QuizScreenTest, EveryNavigationReleaseDrawsTheChanceOnce)
{
    launch();
    // Each release draws once from the app's generator: after it, the generator is where one draw takes it.
    auto drawsOnce = [&](const std::function<void()>& release, const char* what) {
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
    drawsOnce([&] { t->tapText("Previous"); }, "Previous on the first question");
    for (int i = 0; i < 14; ++i)
        t->tapText("Next");
    drawsOnce([&] { t->tapText("Next"); }, "the Next that ends the quiz");
    ASSERT_TRUE(t->showsText(" Exercise Complete！ \n\nCorrect：0"));
    t->tapText("Okay");
    drawsOnce([&] { t->tapText("Next"); }, "a Next after the end");
    t->tapText("Okay");
    drawsOnce([&] { t->tapText("Exit"); }, "Exit");
    t->advance(500ms);
    drawsOnce([&] { t->tapImage("button/btn_test.png"); }, "the test button");
    // An answer box takes no chance.
    t->advance(500ms);
    engine::Random before = t->main().random();
    t->tapImage("images/box_a.png");
    EXPECT_EQ(t->main().random().between(1, 1000000), before.between(1, 1000000));
}

} // namespace
} // namespace app
