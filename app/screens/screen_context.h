// What the app's screens use of a launch: the engine's services, the shared context and values, the
// generator, the utility module, the interstitial chance and the quiz's question source.
#pragma once

#include "app/audio/read_aloud.h"
#include "app/screens/question_source.h"

#include <functional>

namespace engine {
class Random;
class Runtime;
}

namespace app {

struct Globals;
struct MyApp;
class Utility;

struct ScreenContext {
    ScreenContext(engine::Runtime& runtime, MyApp& myApp, const Globals& globals, const Utility& utility,
                  engine::Random& random)
        : runtime(runtime), myApp(myApp), globals(globals), utility(utility), random(random) {}

    // Display, stage, screen manager, loop, clock and console.
    engine::Runtime& runtime;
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
};

} // namespace app
