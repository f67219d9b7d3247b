// What the app's screens use of a launch: the engine's services, the shared context and values, the
// generator, the utility module, the interstitial chance and the quiz's question source.
#pragma once

#include "app/audio/read_aloud.h"
#include "app/screens/question_source.h"

#include <functional>

namespace engine {
class Audio;
class Console;
class Display;
class EventLoop;
class Random;
class ScreenManager;
class Stage;
}

namespace app {

struct Globals;
struct MyApp;
class ResultsFile;
class Utility;

struct ScreenContext {
    ScreenContext(const engine::Display& display, engine::Stage& stage, engine::ScreenManager& screens,
                  engine::EventLoop& loop, engine::Console& console, engine::Audio& audio, MyApp& myApp,
                  const Globals& globals, const Utility& utility, engine::Random& random)
        : display(display), stage(stage), screens(screens), loop(loop), console(console), audio(audio)
        , myApp(myApp), globals(globals), utility(utility), random(random) {}

    // What the screens draw with and on, and how they go from one to another.
    const engine::Display& display;
    engine::Stage& stage;
    engine::ScreenManager& screens;
    // The clock that seeds the generator, and the timers of the test's countdown.
    engine::EventLoop& loop;
    engine::Console& console;
    // Answer sounds and reading aloud.
    engine::Audio& audio;
    // Fonts, ShowAlert, and the shared question list that each quiz start sets.
    MyApp& myApp;
    // The content size.
    const Globals& globals;
    // CleanGroup.
    const Utility& utility;
    // Seeded when a screen is first used; the shuffle and the interstitial chance draw from it.
    engine::Random& random;
    // The interstitial chance, taken on every release of a navigation button before its own action.
    std::function<void()> tryInterstitial;
    // The list each quiz starts with.
    QuestionSource questions;
    // How much the quiz screens read aloud.
    ReadAloud readAloud { ReadAloud::Tap };
    // Where finished quizzes are kept for the progress screen; none in tests that keep nothing.
    const ResultsFile* results = nullptr;
};

} // namespace app
