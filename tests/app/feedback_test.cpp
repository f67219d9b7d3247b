// What a quiz tells a pupil who cannot read yet: the words after each kind of answer and at the end, the
// praises' turn, the ring around the right box after a wrong answer, the light on the box being read, and
// how much --read-aloud lets be said. Headless: the harness's audio records what is said and moves through
// it at its recorded pace, as a synthesiser's word events would.
#include "app/audio/feedback_speech.h"
#include "app/audio/quiz_audio.h"
#include "app/audio/speech_form.h"
#include "app/screens/quiz_screen.h"
#include "engine/host/runtime.h"
#include "engine/screens/screen_manager.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Longer than the chime and the tone, after which an answer's words come.
constexpr std::chrono::milliseconds kRung { 500 };

struct Mode {
    const char* button;
    const char* screen;
    int questions;
};
const Mode kExercise { "button/btn_exec.png", "scr_exer", 15 };
const Mode kTest { "button/btn_test.png", "scr_test", 14 };

std::string boxImage(const std::string& letter)
{
    return "images/box_" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])))) + ".png";
}

class FeedbackTest : public ::testing::Test {
public:
    testing_support::RecordingAdSdk* ads = nullptr;
    std::unique_ptr<testing_support::TempDir> documents;
    std::unique_ptr<testing_support::TestApp> t;

    // `list`, when given, is the working copy the quizzes read.
    void launch(ReadAloud mode = ReadAloud::Tap, const json& list = nullptr, std::int64_t epoch = 1700000000)
    {
        documents = std::make_unique<testing_support::TempDir>();
        if (!list.is_null())
            std::ofstream(documents->path() + "/p1maths.json", std::ios::binary) << list.dump();
        testing_support::TestAppOptions options("iphone-640x1136", documents->path());
        options.surface = engine::Surface::Null;
        options.ads = testing_support::recordingAds(ads);
        options.settings.readAloud = mode;
        options.epoch = epoch;
        t = std::make_unique<testing_support::TestApp>(options);
        t->advance(500ms);
    }
    void enter(const Mode& mode)
    {
        ASSERT_TRUE(t->tapImage(mode.button));
        t->advance(500ms);
        m_mode = &mode;
    }
    engine::RecordingAudio& audio() { return t->harness().audio(); }
    std::string said() { return audio().spoken().empty() ? "" : audio().spoken().back(); }
    const Quiz& quiz() { return dynamic_cast<QuizScreen*>(t->runtime().screens().find(m_mode->screen))->quiz(); }
    QuestionRecord current() { return quiz().question(static_cast<std::size_t>(quiz().queryNo() - 1)); }
    // Taps the question's right box, or a box that is wrong for it.
    void answer(bool right)
    {
        const std::string a(current().answer());
        ASSERT_TRUE(t->tapImage(boxImage(right ? a : (a == "A" ? "B" : "A"))));
    }

private:
    const Mode* m_mode { nullptr };
};

// Records with known choices: which box to tap on each, and what is said then ("" for a praise).
json knownList()
{
    json list = json::array();
    const auto record = [](const char* q, const char* a, json choices) {
        return json { { "question_en", q }, { "answer", a }, { "choicea", choices[0] }, { "choiceb", choices[1] },
                      { "choicec", choices[2] }, { "choiced", choices[3] } };
    };
    list.push_back(record("Which is seven?", "C", { 8, 6, 7, 1 }));
    list.push_back(record("Which is twenty-one?", "D", { 1, 2, 3, 21 }));
    list.push_back(record("What time?", "B", { "9:00", "3:30", "12:00", "6:15" }));
    list.push_back(record("Small letter?", "c", { 1, 2, 3, 4 }));
    for (int i = 0; i < 12; ++i)
        list.push_back(record(("Filler " + std::to_string(i)).c_str(), "A", { 1, 2, 3, 4 }));
    return list;
}

TEST_F(FeedbackTest, EachKindOfAnswerIsFollowedByItsWordsAndTheEndByTheScore)
{
    struct Case {
        const char* tap;
        const char* says;  // Empty: the next praise in turn.
    };
    const std::map<std::string, Case> cases = {
        { "Which is seven?", { "A", "The answer is C: seven." } },
        { "Which is twenty-one?", { "B", "The answer is D: twenty-one." } },
        { "What time?", { "D", "The answer is B: three thirty." } },
        // An answer that names no box is said as it stands.
        { "Small letter?", { "C", "The answer is c." } },
        { "Filler", { "A", "" } },
    };
    launch(ReadAloud::Tap, knownList());
    enter(kExercise);
    int rights = 0;
    for (int i = 0; i < kExercise.questions; ++i) {
        std::string q(current().question());
        if (q.rfind("Filler", 0) == 0)
            q = "Filler";
        SCOPED_TRACE(q);
        const Case& c = cases.at(q);
        const std::size_t before = audio().spoken().size();
        ASSERT_TRUE(t->tapImage(boxImage(c.tap)));
        // The words come once the chime or the tone has rung.
        t->advance(std::chrono::milliseconds(audio().sounds().back().duration - 1));
        EXPECT_EQ(audio().spoken().size(), before);
        t->advance(1ms);
        ASSERT_EQ(audio().spoken().size(), before + 1);
        if (*c.says) {
            EXPECT_EQ(said(), c.says);
        } else {
            EXPECT_EQ(said(), FeedbackSpeech::kPraises[static_cast<std::size_t>(rights) % 4]);
            ++rights;
        }
        // The written feedback stays as it was.
        EXPECT_EQ(t->showsText("Answer：" + std::string(current().answer())), *c.says != '\0');
        t->tapText("Next");
    }
    EXPECT_EQ(said(), "You got " + std::to_string(rights) + " right out of 15.");
}

TEST_F(FeedbackTest, TheScoreIsSaidWhenTheEndMessageShowsInEachMode)
{
    struct Case {
        const Mode& mode;
        bool answerAll;
        const char* says;
    };
    const Case cases[] = {
        { kExercise, true, "You got 15 right out of 15." },
        { kExercise, false, "You got 0 right out of 15." },
        { kTest, true, "You got 14 right out of 14." },
        { kTest, false, "You got 0 right out of 14." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode.screen) + (c.answerAll ? ", all right" : ", none answered"));
        launch();
        enter(c.mode);
        for (int i = 0; i < c.mode.questions; ++i) {
            if (c.answerAll)
                answer(true);
            t->tapText("Next");
        }
        EXPECT_EQ(quiz().stage(), QuizStage::Ended);
        EXPECT_EQ(said(), c.says);
        // Each release after the end shows the message again, and says it again.
        t->tapText("Okay");
        const std::size_t before = audio().spoken().size();
        t->tapText("Previous");
        EXPECT_EQ(audio().spoken().size(), before + 1);
        EXPECT_EQ(said(), c.says);
    }
}

TEST_F(FeedbackTest, ThePraisesComeInTurnFromTheFirstEachQuizAndDrawNothingFromTheGenerator)
{
    // Two runs alike but for the answers of their first quiz: their second quizzes show the same order.
    std::vector<std::string> orders[2];
    for (int run = 0; run < 2; ++run) {
        launch();
        enter(kExercise);
        for (int i = 0; i < 6; ++i) {
            if (run == 0) {
                answer(true);
                t->advance(kRung);
                EXPECT_EQ(said(), FeedbackSpeech::kPraises[static_cast<std::size_t>(i) % 4]);
            }
            t->tapText("Next");
        }
        t->tapText("Exit");
        t->advance(500ms);
        enter(kExercise);
        for (int i = 0; i < kExercise.questions - 1; ++i) {
            orders[run].emplace_back(current().question());
            t->tapText("Next");
        }
        if (run == 0) {
            answer(true);
            t->advance(kRung);
            EXPECT_EQ(said(), "Well done!") << "a new quiz begins the praises again";
        }
    }
    EXPECT_EQ(orders[0], orders[1]);
}

TEST_F(FeedbackTest, AfterAWrongAnswerTheRightBoxIsRingedUntilTheQuestionChanges)
{
    launch();
    enter(kExercise);
    answer(true);
    EXPECT_FALSE(t->harness().findId("right_box")) << "no ring after a right answer";
    t->tapText("Next");

    answer(false);
    const std::string right(current().answer());
    const auto ring = t->harness().findId("right_box");
    const auto box = t->harness().findImage(boxImage(right));
    ASSERT_TRUE(ring && box);
    // Around the right box, close to it.
    EXPECT_LT(ring->x, box->x);
    EXPECT_LT(ring->y, box->y);
    EXPECT_GT(ring->x + ring->width, box->x + box->width);
    EXPECT_GT(ring->y + ring->height, box->y + box->height);
    EXPECT_LE(box->x - ring->x, 8);
    // A tap on the ringed box still reaches the box.
    t->harness().tap(box->centre().x, box->centre().y);
    EXPECT_EQ(t->console().back(), "question answered!");

    struct Step {
        const char* release;
    };
    for (const Step& s : { Step { "Next" }, Step { "Previous" } }) {
        SCOPED_TRACE(s.release);
        t->tapText(s.release);
        EXPECT_FALSE(t->harness().findId("right_box"));
        if (std::string(s.release) == "Next")
            answer(false);
    }
    // Back on the answered question it is shown unmarked, as the cross is.
    EXPECT_FALSE(t->harness().findId("btn_no"));
}

TEST_F(FeedbackTest, TheBoxBeingReadLightsUpAndTheLightGoesWhenTheReadingEndsOrStops)
{
    launch();
    enter(kExercise);
    ASSERT_TRUE(t->tapImage(QuizAudio::kSpeakerImage));
    const std::string text = said();
    EXPECT_FALSE(t->harness().findId("reading_box")) << "the question itself lights nothing";
    const auto at = [&](const std::string& mark) {
        return static_cast<std::int64_t>(text.rfind(mark)) * engine::RecordingAudio::kMsPerCharacter;
    };
    std::int64_t now = 0;
    const char* const letters[4] = { "A", "B", "C", "D" };
    for (const char* letter : letters) {
        SCOPED_TRACE(letter);
        // A little after the reading reaches the choice: the light follows within one look.
        const std::int64_t due = at(std::string(letter) + ": ") + QuizAudio::kFollowPeriod + 10;
        t->advance(std::chrono::milliseconds(due - now));
        now = due;
        const auto light = t->harness().findId("reading_box");
        const auto box = t->harness().findImage(boxImage(letter));
        ASSERT_TRUE(light && box);
        EXPECT_NEAR(light->centre().x, box->centre().x, 0.01);
        EXPECT_NEAR(light->centre().y, box->centre().y, 0.01);
        EXPECT_GE(light->width, box->width);
    }
    // The end of the reading.
    const auto end = static_cast<std::int64_t>(text.size()) * engine::RecordingAudio::kMsPerCharacter;
    t->advance(std::chrono::milliseconds(end - now + QuizAudio::kFollowPeriod));
    EXPECT_FALSE(audio().isSpeaking());
    EXPECT_FALSE(t->harness().findId("reading_box"));

    // Stopped: by an answer's words, which read no box, and by the next question.
    struct Stop {
        const char* what;
        std::function<void()> stop;
    };
    const Stop stops[] = {
        { "a wrong answer", [&] { answer(false); t->advance(kRung); } },
        { "Next", [&] { t->tapText("Next"); } },
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        t->tapText("Next");
        ASSERT_TRUE(t->tapImage(QuizAudio::kSpeakerImage));
        t->advance(std::chrono::milliseconds(static_cast<std::int64_t>(said().rfind("B: ")) * engine::RecordingAudio::kMsPerCharacter
                                             + 100));
        ASSERT_TRUE(t->harness().findId("reading_box"));
        s.stop();
        EXPECT_FALSE(t->harness().findId("reading_box"));
        t->advance(1000ms);
        EXPECT_FALSE(t->harness().findId("reading_box"));
    }
}

TEST_F(FeedbackTest, ReadAloudAutoReadsEachQuestionTapWaitsForTheSpeakerOffSaysNothing)
{
    struct Case {
        ReadAloud mode;
        bool readsOnShow;
        bool speaker;
        bool feedback;
    };
    const Case cases[] = {
        { ReadAloud::Auto, true, true, true },
        { ReadAloud::Tap, false, true, true },
        { ReadAloud::Off, false, false, false },
    };
    for (const Mode* mode : { &kExercise, &kTest }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode->screen) + " " + std::to_string(static_cast<int>(c.mode)));
            launch(c.mode);
            enter(*mode);
            EXPECT_EQ(t->harness().findId("speaker").has_value(), c.speaker);
            const std::vector<std::string> first = audio().spoken();
            if (c.readsOnShow) {
                ASSERT_EQ(first.size(), 1u);
                EXPECT_EQ(first[0], SpeechForm::ofRecord(current()));
            } else {
                EXPECT_TRUE(first.empty());
            }
            answer(false);
            answer(true);  // Already answered: nothing.
            t->advance(kRung);
            EXPECT_EQ(audio().sounds().size(), 1u) << "the tone plays in every mode";
            EXPECT_EQ(said().rfind("The answer is ", 0) == 0, c.feedback);
            t->tapText("Next");
            if (c.readsOnShow) {
                EXPECT_EQ(said(), SpeechForm::ofRecord(current()));
            }
            answer(true);
            t->advance(kRung);
            EXPECT_EQ(audio().sounds().size(), 2u);
            EXPECT_EQ(said() == "Well done!", c.feedback);
            for (int i = 1; i < mode->questions; ++i)
                t->tapText("Next");
            EXPECT_EQ(quiz().stage(), QuizStage::Ended);
            EXPECT_EQ(said().rfind("You got 1 right out of ", 0) == 0, c.feedback);
            if (c.mode == ReadAloud::Off) {
                EXPECT_TRUE(audio().spoken().empty());
            }
        }
    }
}

} // namespace
} // namespace app
