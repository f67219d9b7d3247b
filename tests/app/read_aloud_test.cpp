// Reading aloud on the quiz screens: where the speaker button sits, what a press reads, a press again,
// what stops the speech, and the sounds of the answers under it. Headless, nothing is played and the
// harness's audio keeps what was asked.
#include "app/audio/answer_sounds.h"
#include "app/audio/quiz_audio.h"
#include "app/audio/speech_form.h"
#include "app/bank/question_format.h"
#include "app/screens/question_fit.h"
#include "engine/device/device_profile.h"
#include "tests/support/quiz_screen_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using testing_support::kExercise;
using testing_support::kQuizzes;
using testing_support::QuizEntry;

bool overlaps(const engine::Bounds& a, const engine::Bounds& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class ReadAloudTest : public testing_support::QuizScreenFixture {
public:
    engine::RecordingAudio& audio() { return t->harness().audio(); }
    // The question on screen.
    QuestionRecord current(const QuizEntry& mode)
    {
        const Quiz& quiz = screen(mode)->quiz();
        return quiz.question(static_cast<std::size_t>(quiz.queryNo() - 1));
    }
    bool pressSpeaker() { return t->tapImage(QuizAudio::kSpeakerImage); }
    std::string box(const std::string& letter)
    {
        return "images/box_" + std::string(1, static_cast<char>(std::tolower(letter[0]))) + ".png";
    }
};

TEST_F(ReadAloudTest, TheSpeakerSitsInThePanelsCornerClearOfEveryQuestionAndElementOnEveryDevice)
{
    // The shipped questions and those the question server hands out.
    json bank = json::array();
    for (const char* file : { "/resources/p1maths.json", "/tools/server/bank/1-M.json" })
        for (const json& record : json::parse(testing_support::readWhole(std::string(NUMBROOK_SOURCE_DIR) + file)))
            bank.push_back(record);
    // And long ones, drawn smaller to fit their box: their lines fill it nearly to the corners.
    std::string words;
    for (int i = 0; i < 60; ++i) {
        words += (words.empty() ? "" : " ") + std::string(i % 3 == 0 ? "apples" : "and pears");
        if (i % 7 == 6)
            bank.push_back({ { "question_en", words + "?" } });
    }
    for (const engine::DeviceProfile& device : engine::deviceProfiles()) {
        launch(device.name, engine::Surface::Offscreen);
        for (const QuizEntry& mode : kQuizzes) {
            SCOPED_TRACE(device.name + " " + mode.screen);
            enter(mode);
            const auto speaker = t->harness().findId("speaker");
            const auto panel = t->harness().findImage("images/comments.png");
            ASSERT_TRUE(speaker && panel);
            // A finger's target: at least 44 units square.
            EXPECT_GE(speaker->width, 44);
            EXPECT_GE(speaker->height, 44);
            EXPECT_GE(speaker->x, panel->x);
            EXPECT_GE(speaker->y, panel->y);
            EXPECT_LE(speaker->x + speaker->width, panel->x + panel->width);
            EXPECT_LE(speaker->y + speaker->height, panel->y + panel->height);
            // In a corner: its centre is in the outer fifth of the panel both ways.
            EXPECT_GT(speaker->x + speaker->width / 2, panel->x + panel->width * 0.8);
            EXPECT_GT(speaker->y + speaker->height / 2, panel->y + panel->height * 0.7);
            for (const auto& o : t->harness().dump()) {
                if (o.value("id", "") == "speaker" || o.value("image", "") == "images/comments.png"
                    || o.value("id", "") == "query_text" || o["kind"] == "group" || o.value("layer", "") == "system")
                    continue;
                if (o["kind"] == "rect" && o["width"].get<double>() >= panel->width)
                    continue;  // The background and the ad strip's full-width parts.
                const engine::Bounds b { o["x"], o["y"], o["width"], o["height"] };
                EXPECT_FALSE(overlaps(*speaker, b)) << o.dump();
            }
            // Every question, drawn by the screen itself: no line of it reaches the speaker, unless no size would help.
            QuizScreen& s = *screen(mode);
            for (const json& record : bank) {
                s.cleanQuestionGroup();
                QuestionTexts texts;
                texts.question = record["question_en"].get<std::string>();
                s.showQuestion(texts);
                const engine::Text* query = nullptr;
                t->runtime().stage().forEachShown([&](const engine::DisplayObject& o, engine::Layer, double) {
                    if (o.id() == "query_text")
                        query = static_cast<const engine::Text*>(&o);
                });
                ASSERT_NE(query, nullptr);
                const engine::Bounds box = query->contentBounds();
                // The first line of a layout, laid in the question's box, that reaches the speaker; 0 for none.
                const auto reaching = [&](const engine::TextLayout& layout) {
                    const double ppu = layout.pixelsPerUnit;
                    const double top = box.y + (box.height - layout.height / ppu) / 2;
                    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
                        const double w = layout.lines[i].width / ppu;
                        const engine::Bounds line { box.x + (box.width - w) / 2, top + i * layout.lineSkip / ppu, w,
                                                    layout.lineSkip / ppu };
                        if (overlaps(*speaker, line))
                            return i + 1;
                    }
                    return std::size_t { 0 };
                };
                if (const std::size_t line = reaching(query->layout())) {
                    // Only a question that would reach it even at the smallest size may, at the size that
                    // fits its box: shrinking would not help.
                    const engine::TextShaper& shaper = t->runtime().display().shaper();
                    engine::TextStyle style = questionStyle(t->main().myApp().font);
                    EXPECT_EQ(query->drawnSize(), shaper.fit(texts.question, style).size) << texts.question;
                    // Nor would it fit wrapped narrow enough to pass beside the speaker.
                    engine::TextStyle narrow = style;
                    narrow.box->width = 2 * (kSpeakerOffset.x - kSpeakerSize / 2 - kSpeakerGap);
                    EXPECT_FALSE(shaper.fit(texts.question, narrow).fits) << texts.question;
                    style.size = kSmallestTextSize;
                    EXPECT_NE(reaching(shaper.fit(texts.question, style).layout), 0u)
                        << texts.question << " reaches the speaker with line " << line;
                }
                // The questions of the banks are short: the few whose third line is wide enough to reach the
                // finger-sized speaker are drawn at most two sizes smaller, none smaller still.
                if (texts.question.size() < 100) {
                    EXPECT_GE(query->drawnSize(), kQuestionTextSize - 2) << texts.question;
                }
            }
            s.cleanQuestionGroup();
            t->tapText("Exit");
            t->advance(500ms);
        }
    }
}

TEST_F(ReadAloudTest, APressReadsTheQuestionThenItsFourChoicesInTheExerciseAndTheTest)
{
    launch();
    for (const QuizEntry& mode : kQuizzes) {
        SCOPED_TRACE(mode.screen);
        enter(mode);
        const std::size_t before = audio().spoken().size();
        ASSERT_TRUE(pressSpeaker());
        ASSERT_EQ(audio().spoken().size(), before + 1);
        const QuestionRecord record = current(mode);
        const std::string& said = audio().spoken().back();
        EXPECT_EQ(said, SpeechForm::ofRecord(record));
        // The choices come after the question, in the order of the boxes.
        const auto choice = [&](std::size_t c) { return SpeechForm::say(std::string(record.choice(c))); };
        const auto a = said.find("A: " + choice(0) + ".");
        const auto d = said.find("D: " + choice(3) + ".");
        EXPECT_TRUE(a != std::string::npos && d != std::string::npos && a > 0 && a < d) << said;
        EXPECT_TRUE(audio().isSpeaking());
        // The next question reads its own text.
        t->tapText("Next");
        pressSpeaker();
        EXPECT_EQ(audio().spoken().back(), SpeechForm::ofRecord(current(mode)));
        t->tapText("Exit");
        t->advance(500ms);
    }
}

TEST_F(ReadAloudTest, ARecordsOwnSpeechFormIsWhatThePressReads)
{
    launch();
    const QuizEntry& mode = kExercise;
    enter(mode);
    QuizScreen& s = *screen(mode);
    s.cleanQuestionGroup();
    QuestionTexts texts;
    texts.question = "7 + ? = 10";
    texts.spoken = "Seven and what make ten?";
    s.showQuestion(texts);
    pressSpeaker();
    EXPECT_EQ(audio().spoken().back(), "Seven and what make ten?");
}

TEST_F(ReadAloudTest, AQuestionSayFieldInTheWorkingCopyIsReadInPlaceOfTheQuestion)
{
    // Fifteen records, each with its own speech form, and one without.
    testing_support::TempDir documents;
    json list = json::array();
    for (int i = 1; i <= 16; ++i) {
        json record = { { "question_en", "Question " + std::to_string(i) + ": 3 + 4" }, { "answer", "C" },
                        { "choicea", 8 }, { "choiceb", 6 }, { "choicec", 7 }, { "choiced", 1 } };
        if (i <= 15)
            record["question_say"] = "Number " + std::to_string(i) + " said its own way.";
        list.push_back(record);
    }
    std::ofstream(documents.path() + "/p1maths.json", std::ios::binary) << list.dump();
    testing_support::TestAppOptions options("iphone-640x1136", documents.path());
    options.surface = engine::Surface::Null;
    options.ads = testing_support::recordingAds(ads);
    t = std::make_unique<testing_support::TestApp>(options);
    t->advance(500ms);
    enter(kExercise);
    for (int i = 0; i < 15; ++i) {
        pressSpeaker();
        const QuestionRecord record = current(kExercise);
        const std::string said = audio().spoken().back();
        SCOPED_TRACE(std::string(record.question()));
        if (record.say()) {
            EXPECT_EQ(said, std::string(*record.say()) + " A: eight. B: six. C: seven. D: one.");
        } else {
            EXPECT_EQ(said.rfind("Question sixteen: three plus four. A: eight.", 0), 0u) << said;
        }
        t->tapText("Next");
    }
}

TEST_F(ReadAloudTest, ASecondPressWhileSpeakingStartsAgainFromTheBeginning)
{
    launch();
    enter(kExercise);
    pressSpeaker();
    const std::string first = audio().spoken().back();
    const auto length = static_cast<engine::Milliseconds>(first.size()) * engine::RecordingAudio::kMsPerCharacter;
    t->advance(1000ms);
    ASSERT_TRUE(audio().isSpeaking());
    pressSpeaker();
    ASSERT_EQ(audio().spoken().size(), 2u);
    EXPECT_EQ(audio().spoken()[1], first);
    // Speech now runs its whole length from the second press, not from the first.
    t->advance(std::chrono::milliseconds(length - 1));
    EXPECT_TRUE(audio().isSpeaking());
    t->advance(1ms);
    EXPECT_FALSE(audio().isSpeaking());
}

TEST_F(ReadAloudTest, ANewQuestionExitAndTheEndOfTheQuizStopTheSpeech)
{
    struct Case {
        const char* what;
        int nextsBefore;  // Presses of "Next" before the speaker's, from the first question.
        const char* release;
        QuizStage after;
    };
    for (const QuizEntry& mode : kQuizzes) {
        const Case cases[] = {
            { "Next", 0, "Next", QuizStage::Running },
            { "Previous", 2, "Previous", QuizStage::Running },
            { "Exit", 1, "Exit", QuizStage::Running },
            { "the end of the quiz", mode.questions - 1, "Next", QuizStage::Ended },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode.screen) + ", " + c.what);
            launch();
            enter(mode);
            for (int i = 0; i < c.nextsBefore; ++i)
                t->tapText("Next");
            ASSERT_TRUE(pressSpeaker());
            ASSERT_TRUE(audio().isSpeaking());
            const std::size_t said = audio().spoken().size();
            ASSERT_TRUE(t->tapText(c.release));
            EXPECT_EQ(audio().stops(), 1);
            EXPECT_EQ(screen(mode)->quiz().stage(), c.after);
            // The end is the one that says something new: the score, in place of the reading.
            EXPECT_EQ(audio().isSpeaking(), c.after == QuizStage::Ended);
            EXPECT_EQ(audio().spoken().size(), said + (c.after == QuizStage::Ended ? 1 : 0));
        }
    }
}

TEST_F(ReadAloudTest, APressWithNoQuestionOnScreenSaysNothing)
{
    launch();
    ASSERT_TRUE(t->tapImage("button/btn_exec.png"));
    t->advance(200ms);
    // The screen is still fading in: the speaker shows, the question does not yet.
    ASSERT_TRUE(t->harness().findId("speaker").has_value());
    pressSpeaker();
    t->advance(300ms);
    EXPECT_TRUE(audio().spoken().empty());
    // The question's texts went at once on Exit; the speaker fades out with the screen and reads nothing.
    t->tapText("Exit");
    t->advance(100ms);
    pressSpeaker();
    EXPECT_TRUE(audio().spoken().empty());
}

TEST_F(ReadAloudTest, EachAnswerPlaysItsSoundOnceAndUnderSpeechItIsDucked)
{
    const AnswerSounds sounds;
    launch();
    const QuizEntry& mode = kExercise;
    enter(mode);
    const std::string answer(current(mode).answer());
    const std::string wrongBox = answer == "A" ? box("B") : box("A");
    ASSERT_TRUE(t->tapImage(box(answer)));
    ASSERT_EQ(audio().sounds().size(), 1u);
    EXPECT_EQ(audio().sounds()[0].duration, sounds.right().duration());
    EXPECT_FALSE(audio().sounds()[0].ducked);
    // An answered question takes no second answer, and makes no second sound.
    t->tapImage(wrongBox);
    EXPECT_EQ(audio().sounds().size(), 1u);

    t->tapText("Next");
    pressSpeaker();
    const std::string next(current(mode).answer());
    t->tapImage(next == "A" ? box("B") : box("A"));
    ASSERT_EQ(audio().sounds().size(), 2u);
    EXPECT_EQ(audio().sounds()[1].duration, sounds.wrong().duration());
    EXPECT_TRUE(audio().sounds()[1].ducked);
    // The answer's own words follow once the tone has rung, in place of the reading.
    EXPECT_TRUE(audio().isSpeaking());
    EXPECT_EQ(audio().stops(), 0);
    t->advance(std::chrono::milliseconds(sounds.wrong().duration()));
    EXPECT_EQ(audio().spoken().back().rfind("The answer is ", 0), 0u) << audio().spoken().back();
}

} // namespace
} // namespace app
