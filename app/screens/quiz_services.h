// What the quiz rules use of the app, each as a narrow service, so that they run on fakes as well as on
// a launch.
#pragma once

#include "app/results/quiz_result.h"
#include "app/screens/question_source.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Console;
class EventLoop;
class Random;
}

namespace app {

struct QuizServices {
    QuizServices(engine::EventLoop& loop, engine::Random& random, engine::Console& console)
        : loop(loop), random(random), console(console) {}

    // The test's clock runs on its timers.
    engine::EventLoop& loop;
    // The shuffle draws from it.
    engine::Random& random;
    // Warnings and diagnostic lines.
    engine::Console& console;
    // The list each quiz starts with.
    QuestionSource questions;
    // Told each quiz's list as the quiz starts: the app shares it as `myApp.math_query_list`. The quiz's
    // shuffled order and answered marks stay the quiz's own.
    std::function<void(const std::shared_ptr<const QuestionList>& list)> onStart;
    // Shows the end message in the message dialog; returns at once.
    std::function<void(const std::string& message)> ShowAlert;
    // Told once when a quiz with questions ends on "Next", before the message shows; a quiz left by "Exit"
    // is no result.
    std::function<void(const QuizResult& result)> onResult;
};

} // namespace app
