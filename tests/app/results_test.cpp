// The grown-ups' progress: a result kept for each finished quiz, results.json's bound and broken files, the
// held gate on the menu and the progress screen drawn from a results file of our own.
#include "app/results/progress_summary.h"
#include "app/results/results_file.h"
#include "app/screens/scr_progress.h"
#include "engine/core/console.h"
#include "engine/input/key_event.h"
#include "engine/storage/storage.h"
#include "engine/host/runtime.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::TestAppOptions;

namespace {

constexpr std::int64_t kEpoch = 1700000000;

// A working copy in which every right answer is "A", so that box A is right and box B wrong.
void writeBank(const std::string& documents)
{
    json list = json::array();
    for (int i = 1; i <= 20; ++i)
        list.push_back({ { "question_en", "q" + std::to_string(i) }, { "answer", "A" }, { "choicea", "1" },
                         { "choiceb", "2" }, { "choicec", "3" }, { "choiced", "4" } });
    std::ofstream(documents + "/p1maths.json") << list.dump();
}

// Binary mode keeps the bytes as given on each platform, which the byte-for-byte checks of kept
// files need.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

json readResults(const std::string& documents)
{
    return json::parse(testing_support::readWhole(documents + "/results.json"));
}

// An app standing on its menu. The caller owns the documents directory, so a results.json can be
// laid there first and read back later. Declare the TempDir before the Pupil: locals are destroyed
// in reverse order, so the app goes before its directory.
struct Pupil {
    explicit Pupil(const std::string& documents, std::string device = "iphone-640x1136")
    {
        // The bank has to be there before the app is built, since start-up seeds the shipped one
        // if it finds none and leaves an existing one alone.
        writeBank(documents);
        TestAppOptions options(std::move(device), documents);
        options.epoch = kEpoch;
        options.surface = engine::Surface::Null;
        // No full-screen ad comes between the pupil and the buttons.
        options.ads = testing_support::recordingAds(ads);
        app = std::make_unique<TestApp>(options);
        app->advance(500ms);
    }
    // Taps a button by its image path and lets the new screen fade in. A failed ASSERT here leaves
    // this helper, not the test that called it, so the test runs on to its own checks.
    void open(const char* button)
    {
        ASSERT_TRUE(app->tapImage(button));
        app->advance(500ms);
    }
    // Presses Next without choosing an answer, once for each question. The press on the last
    // question ends the quiz, so 15 presses finish an exercise and 14 a test.
    void next(int times)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(app->tapText("Next"));
    }
    testing_support::RecordingAdSdk* ads = nullptr;
    std::unique_ptr<TestApp> app;
};

} // namespace

TEST(Results, AFinishedExerciseAndTestAreKeptAndAQuizLeftByExitIsNot)
{
    TempDir docs;
    Pupil p(docs.path());
    p.open("button/btn_exec.png");
    ASSERT_TRUE(p.app->tapImage("images/box_a.png"));
    p.next(1);
    ASSERT_TRUE(p.app->tapImage("images/box_b.png"));
    p.app->advance(3000ms);
    // With the one before it this makes 14 presses of 15: the last question is showing and nothing
    // may be on disk yet.
    p.next(13);
    EXPECT_FALSE(std::filesystem::exists(docs.path() + "/results.json")) << "kept only at the end";
    p.next(1);
    ASSERT_TRUE(p.app->showsText(" Exercise Complete！ \n\nCorrect：1"));
    json results = readResults(docs.path());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["mode"], "exercise");
    EXPECT_EQ(results[0]["started"], kEpoch) << "the quiz starts when its screen has faded in, under a second in";
    EXPECT_EQ(results[0]["seconds"], 3);
    EXPECT_EQ(results[0]["right"], 1);
    EXPECT_EQ(results[0]["wrong"], 1);
    // Questions passed over count as shown but not as right, wrong or missed: right and wrong add
    // up to 2 here while shown is 15.
    EXPECT_EQ(results[0]["shown"], 15);
    ASSERT_EQ(results[0]["missed"].size(), 1u);
    EXPECT_EQ(results[0]["missed"][0]["answer"], "A");
    EXPECT_EQ(results[0]["missed"][0]["answer_text"], "1");
    EXPECT_EQ(results[0]["missed"][0]["chosen"], "B");

    // Next again after the end shows the score again, and keeps nothing more.
    ASSERT_TRUE(p.app->tapText("Okay"));
    p.next(1);
    ASSERT_TRUE(p.app->tapText("Okay"));
    ASSERT_TRUE(p.app->tapText("Exit"));
    p.app->advance(500ms);

    p.open("button/btn_exec.png");
    p.next(5);
    ASSERT_TRUE(p.app->tapText("Exit"));
    p.app->advance(500ms);
    EXPECT_EQ(readResults(docs.path()).size(), 1u) << "a quiz left by Exit is no result";

    p.open("button/btn_test.png");
    // The new result goes after the earlier one in the file, at index 1.
    p.next(14);
    results = readResults(docs.path());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]["mode"], "test");
    EXPECT_EQ(results[1]["right"], 0);
    EXPECT_EQ(results[1]["shown"], 14);
}

TEST(Results, TheFileKeepsTheLatestThousand)
{
    TempDir docs;
    // A file already at its bound. Each result's started is its index, so the first one left tells
    // which were dropped.
    std::vector<app::QuizResult> old(app::ResultsFile::kMaxResults);
    for (std::size_t i = 0; i < old.size(); ++i) {
        old[i].mode = "test";
        old[i].started = static_cast<std::int64_t>(i);
    }
    writeFile(docs.path() + "/results.json", app::ResultsFile::encode(old));
    Pupil p(docs.path());
    p.open("button/btn_exec.png");
    p.next(15);
    const json results = readResults(docs.path());
    // One more result would make kMaxResults + 1. The one with started 0 goes, so the file begins
    // with 1 and ends with the new exercise.
    ASSERT_EQ(results.size(), app::ResultsFile::kMaxResults);
    EXPECT_EQ(results.front()["started"], 1) << "the oldest went";
    EXPECT_EQ(results.back()["mode"], "exercise");
}

// Each of these is not a results file: it is kept byte for byte beside a new one.
TEST(Results, ABrokenFileIsKeptUnderItsOwnNameAndANewOneStarted)
{
    // In turn: not JSON, an object in place of the list, a list of numbers, a record without most
    // of its fields, a start time given as text, well-formed JSON nested 200 deep, and bytes that
    // are not UTF-8. Several of these are good JSON, so the shape and the types have to be checked
    // as well.
    const std::vector<std::string> broken = {
        "{not json",
        "{}",
        "[1, 2]",
        R"([{"mode": "exercise"}])",
        R"([{"mode": "exercise", "started": "soon", "seconds": 1, "right": 1, "wrong": 0, "shown": 1, "missed": []}])",
        std::string(200, '[') + std::string(200, ']'),
        std::string("[\xff\xfe]"),
    };
    for (const std::string& bytes : broken) {
        SCOPED_TRACE(bytes.substr(0, 40));
        TempDir docs;
        engine::Console console(engine::Echo::Off);
        engine::Storage storage("/nonexistent", docs.path(), &console);
        writeFile(docs.path() + "/results.json", bytes);
        // The clock stands still, which fixes the name of the kept copy and puts the second
        // failure below in the same second as the first.
        const app::ResultsFile file(storage, console, [] { return kEpoch; });
        app::QuizResult r;
        r.mode = "exercise";
        r.right = 3;
        r.shown = 15;
        ASSERT_TRUE(file.append(r));
        EXPECT_EQ(testing_support::readWhole(docs.path() + "/results.broken-1700000000.json"), bytes);
        ASSERT_EQ(file.load().size(), 1u);
        EXPECT_EQ(file.load()[0].right, 3);
        // Counted after both loads: the move is reported once, and reading the new file adds no
        // message.
        ASSERT_EQ(console.diagnostics().size(), 1u);
        EXPECT_EQ(console.diagnostics()[0],
                  "results.json cannot be read: kept as results.broken-1700000000.json, starting a new one");
        // A second broken file in the same second does not overwrite the first kept copy.
        writeFile(docs.path() + "/results.json", "again");
        // The new results.json has itself been spoilt by now. As the name for this second is
        // taken, its copy gets -2 before the extension.
        ASSERT_TRUE(file.append(r));
        EXPECT_EQ(testing_support::readWhole(docs.path() + "/results.broken-1700000000.json"), bytes);
        EXPECT_EQ(testing_support::readWhole(docs.path() + "/results.broken-1700000000-2.json"), "again");
    }
}

TEST(Results, AQuizPlaysOnOverABrokenFile)
{
    TempDir docs;
    writeFile(docs.path() + "/results.json", "[{\"mode\":");
    Pupil p(docs.path());
    p.open("button/btn_exec.png");
    p.next(15);
    EXPECT_TRUE(p.app->showsText(" Exercise Complete！ \n\nCorrect：0"));
    EXPECT_EQ(readResults(docs.path()).size(), 1u);
    // The clock is a second past kEpoch by the time the result is kept: half a second in the
    // Pupil's constructor and half in open.
    EXPECT_EQ(testing_support::readWhole(docs.path() + "/results.broken-" + std::to_string(kEpoch + 1) + ".json"),
              "[{\"mode\":");
}

TEST(Results, TheQuestionsMissedMostOftenComeFirstTheLatestBreakingTies)
{
    std::vector<app::QuizResult> results(3);
    results[0].missed = { { "a", "B", "2", "A" }, { "b", "C", "3", "A" } };
    results[1].missed = { { "b", "C", "3", "D" } };
    results[2].missed = { { "c", "D", "4", "A" } };
    // b was missed twice and comes first, though a different wrong box was chosen each time. a and
    // c were missed once each; the limit of 2 leaves room for one of them, and c wins as it is in
    // the later result.
    const auto missed = app::mostMissed(results, 2);
    ASSERT_EQ(missed.size(), 2u);
    EXPECT_EQ(missed[0].question, "b");
    EXPECT_EQ(missed[0].times, 2);
    EXPECT_EQ(missed[1].question, "c");
}

namespace {

// Holds the grown-ups' button with a finger for `ms`, then lifts it.
void holdGate(TestApp& app, std::chrono::milliseconds ms)
{
    const auto gate = app.harness().findId("grownups");
    ASSERT_TRUE(gate);
    app.harness().down(gate->centre().x, gate->centre().y);
    app.advance(ms);
    app.harness().up(gate->centre().x, gate->centre().y);
}

} // namespace

TEST(ProgressGate, ATapOrAShortHoldDoesNothingAndATwoSecondHoldOpensTheProgress)
{
    TempDir docs;
    Pupil p(docs.path());
    const auto gate = p.app->harness().findId("grownups");
    ASSERT_TRUE(gate);
    p.app->harness().tap(gate->centre().x, gate->centre().y);
    // Longer than the two-second hold, to show that time after the finger lifts does not count.
    p.app->advance(3000ms);
    EXPECT_FALSE(p.app->showsText("Progress"));

    // The bar fills while the finger stays, and empties when it lifts early.
    p.app->harness().down(gate->centre().x, gate->centre().y);
    p.app->advance(1000ms);
    const auto half = p.app->harness().findId("grownups_hold");
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->width, gate->width / 2, 2);
    // 1000 ms and 900 ms make 1900, just short of the 2000 that open the screen.
    p.app->advance(900ms);
    p.app->harness().up(gate->centre().x, gate->centre().y);
    EXPECT_FALSE(p.app->harness().findId("grownups_hold"));
    // This passes the two-second mark counted from the press, so the early lift must really have
    // ended the hold.
    p.app->advance(1000ms);
    EXPECT_FALSE(p.app->showsText("Progress"));

    holdGate(*p.app, 2000ms);
    p.app->advance(500ms);
    EXPECT_TRUE(p.app->showsText("Progress"));
    EXPECT_TRUE(p.app->showsText(app::ScrProgress::kNoResults));
    EXPECT_FALSE(p.app->harness().findId("result_bar_1"));
    ASSERT_TRUE(p.app->tapText("Back"));
    p.app->advance(500ms);
    EXPECT_TRUE(p.app->harness().findImage("button/btn_exec.png"));
}

TEST(ProgressGate, KeysHoldTheGateToo)
{
    TempDir docs;
    Pupil p(docs.path());
    engine::Harness& h = p.app->harness();
    h.key(engine::Key::Tab);
    // A Return pressed and let go at once is a tap.
    h.key(engine::Key::Return);
    p.app->advance(3000ms);
    EXPECT_FALSE(p.app->showsText("Progress"));
    // The press and the release are sent apart, with two seconds between them, because key() does
    // both at once.
    p.app->runtime().handleKey({ engine::Key::Return, engine::KeyPhase::Pressed, false });
    p.app->advance(2000ms);
    p.app->runtime().handleKey({ engine::Key::Return, engine::KeyPhase::Released, false });
    p.app->advance(500ms);
    EXPECT_TRUE(p.app->showsText("Progress"));
    // Escape is the way back.
    h.key(engine::Key::Escape);
    p.app->advance(500ms);
    EXPECT_TRUE(h.findImage("button/btn_exec.png"));
}

// Twelve results are written but ten bars are drawn, so the two oldest are left out: bar n stands
// for results[n + 1].
TEST(ProgressScreen, BarsShowTheLatestResultsOldestFirstWithTheMostMissedBelow)
{
    for (const char* device : { "iphone-640x960", "ipad-768x1024", "android-1080x1920" }) {
        SCOPED_TRACE(device);
        TempDir docs;
        std::vector<app::QuizResult> results;
        for (int i = 0; i < 12; ++i) {
            app::QuizResult r;
            // Even ones are exercises of 15 and odd ones tests of 14, with i right answers, so
            // each bar has a height of its own.
            r.mode = i % 2 ? "test" : "exercise";
            r.shown = i % 2 ? 14 : 15;
            r.right = i;
            r.wrong = r.shown - i;
            r.started = kEpoch + i * 86400;
            if (i >= 10)
                r.missed.push_back({ "How many tens are in 40?", "B", "4", "A" });
            results.push_back(r);
        }
        writeFile(docs.path() + "/results.json", app::ResultsFile::encode(results));
        Pupil p(docs.path(), device);
        holdGate(*p.app, 2000ms);
        p.app->advance(500ms);
        engine::Harness& h = p.app->harness();
        ASSERT_TRUE(p.app->showsText("Progress"));
        EXPECT_FALSE(h.findId("result_bar_11"));
        double lastX = 0;
        for (int bar = 1; bar <= 10; ++bar) {
            const auto b = h.findId("result_bar_" + std::to_string(bar));
            ASSERT_TRUE(b) << bar;
            // Bar 1 is the third result: 2 right of 15.
            const app::QuizResult& r = results[static_cast<std::size_t>(bar + 1)];
            // A full score would be 150 high, and 2 is the least height. Bar 1 gives 150.0 * 2 /
            // 15 = 20 and bar 10 gives 150.0 * 11 / 14, about 117.86. Starting from 150.0 keeps
            // the division from being a whole-number one.
            EXPECT_NEAR(b->height, std::max(2.0, 150.0 * r.right / r.shown), 0.01) << bar;
            EXPECT_GT(b->x, lastX);
            lastX = b->x;
            EXPECT_LE(b->x + b->width, p.app->main().globals().W);
        }
        EXPECT_TRUE(p.app->showsText("How many tens are in 40?\nAnswer B: 4 (missed 2 times)"));
        // A reader hears each bar by its mode and score.
        bool named = false;
        for (const auto& j : h.dump())
            named = named || (j.value("id", "") == "result_bar_10" && j.value("role", "") == "image"
                              && j.value("name", "") == "Test: 11 of 14 right");
        EXPECT_TRUE(named);
        const auto missed = h.findId("missed_1");
        ASSERT_TRUE(missed);
        EXPECT_LE(missed->y + missed->height, p.app->main().globals().H - 50) << "clear of the banner";
    }
}
