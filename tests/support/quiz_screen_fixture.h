// The fixture of the quiz screens' tests: the app launched on a device with its ad SDK recorded, a quiz
// entered from the menu, and the screen and texts it shows.
#pragma once

#include "app/screens/quiz_screen.h"
#include "engine/display/text.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace testing_support {

// A quiz as the menu leads to it: the button that enters it, its screen and how many questions it asks.
struct QuizEntry {
    const char* button;
    const char* screen;
    int questions;
};
inline const QuizEntry kExercise { "button/btn_exec.png", "scr_exer", 15 };
inline const QuizEntry kTest { "button/btn_test.png", "scr_test", 14 };
inline const QuizEntry kQuizzes[] = { kExercise, kTest };

class QuizScreenFixture : public ::testing::Test {
protected:
    RecordingAdSdk* ads = nullptr;
    std::unique_ptr<TestApp> t;

    // Up to the menu. The null surface by default: the tests that measure the real fonts' texts ask for SDL's.
    void launch(const std::string& device = "iphone-640x1136", engine::Surface surface = engine::Surface::Null)
    {
        TestAppOptions options(device);
        options.surface = surface;
        options.ads = recordingAds(ads);
        t = std::make_unique<TestApp>(options);
        t->advance(std::chrono::milliseconds(500));
    }
    // Taps the quiz's menu button and waits out the fade, to the first question.
    void enter(const QuizEntry& quiz)
    {
        ASSERT_TRUE(t->tapImage(quiz.button));
        t->advance(std::chrono::milliseconds(500));
    }
    // The quiz's screen, or null before it is first entered.
    app::QuizScreen* screen(const QuizEntry& quiz)
    {
        return dynamic_cast<app::QuizScreen*>(t->runtime().screens().find(quiz.screen));
    }
    // The shown text that reads exactly `s`, or null.
    const engine::Text* text(const std::string& s)
    {
        const engine::Text* found = nullptr;
        t->runtime().stage().forEachShown([&](const engine::DisplayObject& o, engine::Layer, double) {
            if (o.kind() == engine::Kind::Text && static_cast<const engine::Text&>(o).text() == s)
                found = static_cast<const engine::Text*>(&o);
        });
        return found;
    }
};

} // namespace testing_support
