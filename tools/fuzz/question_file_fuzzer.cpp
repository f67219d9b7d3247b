// libFuzzer target: puts arbitrary bytes in the working copy of the question file, enters the exercise as
// a pupil does, and stops on any quiz that plays something other than the file's list when the file is
// usable, or the shipped questions when it is not, that shows a text beyond the record limits, or that
// leaves a question of one paragraph undrawn or wider than its box.
#include "app/bank/question_format.h"
#include "app/main.h"
#include "app/screens/question_fit.h"
#include "app/screens/quiz_screen.h"
#include "app/screens/scr_exer.h"
#include "engine/ads/house_ads.h"
#include "engine/device/device_profile.h"
#include "engine/host/harness.h"
#include "engine/screens/screen_manager.h"
#include "fuzz_launch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {


[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "question file fuzzer: %s\n", why);
    std::abort();
}

class Fixture {
public:
    Fixture()
    {
        m_documents = fuzzing::freshTempDir("numbrook-fuzz-quiz-");
        relaunch();
    }

    // A new launch now and then, so that the recorded console lines do not pile up.
    void relaunch()
    {
        m_harness.reset();
        engine::HarnessOptions options = fuzzing::quietLaunch(m_documents);
        // No full-screen ad may cover the menu between two inputs.
        options.ads = engine::houseAds(engine::HouseAdsMode::Fail);
        m_harness = std::make_unique<engine::Harness>(app::definition(app::Settings()), options);
        m_harness->advance(500);
        const auto& main = *static_cast<app::Main*>(m_harness->app());
        m_shipped = main.store().loadShipped();
        if (!m_shipped)
            fail("the shipped questions do not load");
        m_runs = 0;
    }

    engine::Harness& harness()
    {
        // The console keeps only its latest lines; a count of them is only good well below that bound.
        if (++m_runs > 2000 || m_harness->console().lines().size() + 100 > engine::Console::kKeptLines)
            relaunch();
        return *m_harness;
    }
    const std::string& documents() const { return m_documents; }
    const app::QuestionList& shipped() const { return *m_shipped; }

private:
    std::string m_documents;
    std::unique_ptr<engine::Harness> m_harness;
    std::shared_ptr<const app::QuestionList> m_shipped;
    int m_runs { 0 };
};

// Buttons by id: a question's own texts may read "Next" or "Exit".
bool tapId(engine::Harness& harness, const std::string& id)
{
    const auto b = harness.findId(id);
    if (!b)
        return false;
    harness.tap(b->centre().x, b->centre().y);
    return true;
}

const char* const kUnusable = "question file unusable, using the shipped questions";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    engine::Harness& harness = fixture->harness();
    auto& main = *static_cast<app::Main*>(harness.app());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(fixture->documents() + "/" + app::QuestionStore::kFileName, std::ios::binary | std::ios::trunc) << text;

    const int unusableBefore = harness.console().count(kUnusable);
    if (!harness.tapImage("button/btn_exec.png"))
        fail("the menu is not there to enter the exercise");
    harness.advance(500);
    const auto* screen = dynamic_cast<const app::QuizScreen*>(harness.runtime().screens().find(app::ScrExer::kName));
    if (!screen)
        fail("no exercise screen");
    const app::Quiz& quiz = screen->quiz();

    const app::DecodedList decoded = app::QuestionFormat::decode(text, app::QuestionRules::Quiz, 1);
    const bool usable = decoded.list != nullptr;
    if (harness.console().count(kUnusable) != unusableBefore + (usable ? 0 : 1))
        fail("the unusable-file line is wrong");
    if (quiz.stage() != app::QuizStage::Running || !quiz.list())
        fail("the exercise does not run");
    if (*quiz.list() != (usable ? *decoded.list : fixture->shipped()))
        fail("the exercise plays another list");
    if (main.myApp().math_query_list != quiz.list())
        fail("myApp and the quiz do not share the list");
    if (quiz.questionCount() != quiz.list()->size())
        fail("the quiz's order does not cover its list");
    for (std::size_t i = 0; i < quiz.questionCount(); ++i) {
        const app::QuestionRecord r = quiz.question(i);
        if (app::QuestionFormat::characters(r.question()) > app::QuestionFormat::kMaxQuestionChars
            || app::QuestionFormat::characters(r.answer()) > app::QuestionFormat::kMaxChoiceChars)
            fail("a text beyond its limit is played");
        for (std::size_t c = 0; c < 4; ++c) {
            if (app::QuestionFormat::characters(r.choice(c)) > app::QuestionFormat::kMaxChoiceChars)
                fail("a choice beyond its limit is played");
        }
    }
    const app::QuestionRecord first = quiz.question(0);
    if (!harness.showsText("A:" + std::string(first.choice(0))) || !harness.showsText("D:" + std::string(first.choice(3))))
        fail("the first question's choices are not on screen");
    // A paragraph wraps, and a word too wide for the box is broken, so that it is always drawn within the
    // box's width; only a text of many lines can be taller than the device's textures.
    const std::string question(first.question());
    if (question.find_first_of("\r\n") == std::string::npos && question.find_first_not_of(" \t") != std::string::npos) {
        double inkWidth = -1;
        for (const auto& shown : harness.dump())
            if (shown.value("id", "") == "query_text")
                inkWidth = shown.value("inkWidth", -1.0);
        if (inkWidth <= 0)
            fail("the first question is not drawn");
        if (inkWidth > app::kQuestionBox.width)
            fail("the first question is drawn wider than its box");
    }

    // An answer and a move, then back to the menu for the next input.
    harness.tapImage("images/box_a.png");
    if (quiz.rightCount() + quiz.wrongCount() != 1)
        fail("a tap did not score the question");
    if ((quiz.rightCount() == 1) != (first.answer() == "A"))
        fail("the tap was scored against another answer");
    tapId(harness, "N");
    // A list of one record ends there, with the dialog over the screen.
    if (harness.showsText("Okay"))
        harness.tapText("Okay");
    if (!tapId(harness, "exit"))
        fail("no Exit on the exercise");
    harness.advance(500);
    return 0;
}
