// Long questions and choices on the quiz screens: drawn smaller until they fit their boxes, on every device,
// as the question-file checker predicts; and a quiz with no question to read says so instead of a score.
#include "app/screens/question_fit.h"
#include "engine/display/text.h"
#include "engine/gui/gui_toolkit.h"
#include "engine/host/runtime.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Drives the app through a test harness: it supplies a question file, opens a quiz by tapping its
// home button, and compares the dump of drawn texts with the layout constants and the checker's
// measurements. launchWith puts a one-record file in place and dumped picks one drawn text out of
// the dump, so a fitting test launches, taps, advances, then measures. A tap that opens a quiz is
// followed by advance before the dump is read, to let the new screen appear. The last test swaps
// in a resource directory without the question file and follows the empty quiz through its
// message, Next and Exit.
const std::string kNoQuestions = "No questions to show yet.";

const std::string kLongQuestion =
    "Mia has 7 pencils in her pencil box. Her friend Leo gives her 5 more pencils after lunch, and then her "
    "little brother borrows 3 of them to draw a big yellow sun, a green tree and a red house. The next day he "
    "gives 1 pencil back. How many pencils does Mia have in her pencil box now?";

// One record, written as the working copy, so that every quiz shows it.
std::unique_ptr<testing_support::TestApp> launchWith(const json& record, const std::string& device)
{
    auto t = std::make_unique<testing_support::TestApp>(testing_support::TestAppOptions(device));
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before advance lets the app run on. A named stream still open at that point could leave the
    // app a partial file.
    std::ofstream(std::filesystem::path(t->documentsDir()) / "p1maths.json") << json::array({ record }).dump();
    t->advance(500ms);
    return t;
}

// Compares the whole text, so a choice must be asked for with its letter, as in "D:twelve".
// Entries without a text count as "", the first match wins, and the result is a copy that outlives
// the dump.
std::optional<json> dumped(testing_support::TestApp& t, const std::string& text)
{
    for (const auto& j : t.harness().dump())
        if (j.value("text", "") == text)
            return j;
    return std::nullopt;
}

TEST(QuestionFit, ALongQuestionAndALongChoiceAreDrawnSmallerUntilTheyFitOnEveryDevice)
{
    // Choices A to C are one or two digits and D is a word, so D alone decides the common size of
    // the four.
    const json record = { { "question_en", kLongQuestion }, { "answer", "A" }, { "choicea", 8 },
                          { "choiceb", 9 },   { "choicec", 10 },       { "choiced", "twelve" } };
    struct Case {
        const char* device;
        const char* button;
        // The size the choices start from, which differs between the two quizzes and so has to go
        // with the button.
        double choiceSize;
    };
    const Case cases[] = {
        { "iphone-640x1136", "button/btn_exec.png", kExerciseChoiceSize },
        { "iphone-640x1136", "button/btn_test.png", kTestChoiceSize },
        { "iphone-640x960", "button/btn_exec.png", kExerciseChoiceSize },
        { "ipad-768x1024", "button/btn_exec.png", kExerciseChoiceSize },
        { "ipad-1536x2048", "button/btn_test.png", kTestChoiceSize },
        { "android-1080x1920", "button/btn_exec.png", kExerciseChoiceSize },
        { "android-800x1280", "button/btn_test.png", kTestChoiceSize },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.button);
        auto t = launchWith(record, c.device);
        ASSERT_TRUE(t->tapImage(c.button));
        t->advance(500ms);
        const auto question = dumped(*t, kLongQuestion);
        ASSERT_TRUE(question);
        // Strictly less proves that shrinking took place; the floor on the next line proves that
        // it stopped in time.
        EXPECT_LT((*question)["size"].get<double>(), kQuestionTextSize);
        EXPECT_GE((*question)["size"].get<double>(), kSmallestTextSize);
        EXPECT_LE((*question)["inkWidth"].get<double>(), kQuestionBox.width);
        EXPECT_LE((*question)["inkHeight"].get<double>(), kQuestionBox.height);
        // Wrapped within the question's box; narrower when that lets its lines pass beside the speaker.
        EXPECT_LE((*question)["width"].get<double>(), kQuestionBox.width);
        // The bound is twice the distance from the offset's origin to the speaker's near edge,
        // less the gap: the widest block centred on that origin that still clears the speaker.
        EXPECT_GE((*question)["width"].get<double>(), 2 * (kSpeakerOffset.x - kSpeakerSize / 2 - kSpeakerGap));

        const auto longChoice = dumped(*t, "D:twelve");
        ASSERT_TRUE(longChoice);
        EXPECT_LT((*longChoice)["size"].get<double>(), c.choiceSize);
        EXPECT_LE((*longChoice)["inkWidth"].get<double>(), kChoiceBox.width);
        // The four choices are drawn at one size, the one the longest fits at.
        for (const char* choice : { "A:8", "B:9", "C:10" }) {
            const auto shortChoice = dumped(*t, choice);
            ASSERT_TRUE(shortChoice) << choice;
            EXPECT_DOUBLE_EQ((*shortChoice)["size"].get<double>(), (*longChoice)["size"].get<double>()) << choice;
        }

        // What the checker measures is what the pupil sees.
        const std::string font = t->main().myApp().font;
        const QuestionList list = testing_support::compact(json::array({ record }));
        ASSERT_EQ(list.size(), 1u);
        // Uses the running app's own shaper and font, so the sizes can be compared exactly. Two
        // entries are expected although all four choices shrink: the checker names the choice that
        // forces the smaller size, not those that follow it.
        const auto overflows = overflowsOf(t->runtime().display().shaper(), list[0], font, c.choiceSize);
        ASSERT_EQ(overflows.size(), 2u);
        EXPECT_EQ(overflows[0].field, "question_en");
        EXPECT_DOUBLE_EQ(overflows[0].drawnSize, (*question)["size"].get<double>());
        EXPECT_EQ(overflows[1].field, "choiced");
        EXPECT_DOUBLE_EQ(overflows[1].drawnSize, (*longChoice)["size"].get<double>());
    }
}

TEST(QuestionFit, TheCheckerMeasuresWithTheFontEachPlatformsStartUpPicks)
{
    for (const PlatformFont& pf : kPlatformFonts) {
        // Any platform other than Android is launched as an iPhone. A new platform in the table
        // needs its own device here, or the platform check below fails.
        const std::string device = std::string(pf.platform) == "Android" ? "android-1080x1920" : "iphone-640x1136";
        testing_support::TestApp t { testing_support::TestAppOptions(device) };
        EXPECT_EQ(t.main().myApp().font, pf.font) << pf.platform;
        EXPECT_EQ(t.runtime().device().platform(), pf.platform);
    }
}

TEST(QuestionFit, AQuestionOfOneWordTooWideAtEverySizeIsBrokenAndDrawnInItsBox)
{
    // A thousand digits with no space give line wrapping nowhere to break, and 1000 characters is
    // the longest question_en the question file may hold.
    const std::string word(1000, '7');
    const json record = { { "question_en", word }, { "answer", "A" }, { "choicea", 1 },
                          { "choiceb", 2 },        { "choicec", 3 },  { "choiced", 4 } };
    for (const char* device : { "iphone-640x1136", "ipad-1536x2048" }) {
        SCOPED_TRACE(device);
        auto t = launchWith(record, device);
        ASSERT_TRUE(t->tapImage("button/btn_exec.png"));
        t->advance(500ms);
        const auto question = dumped(*t, word);
        ASSERT_TRUE(question);
        // The lower bound is needed because a text that was not drawn at all would pass the upper
        // one.
        EXPECT_GT((*question)["inkWidth"].get<double>(), kQuestionBox.width / 2) << "nothing drawn";
        EXPECT_LE((*question)["inkWidth"].get<double>(), kQuestionBox.width);
        // The ink height covers the whole broken text, including what the box cuts off, so here it
        // must exceed the box.
        EXPECT_GT((*question)["inkHeight"].get<double>(), kQuestionBox.height) << "too long to fit: cut at the box";
        for (const std::string& line : t->harness().console().diagnostics())
            EXPECT_EQ(line.find("not drawn"), std::string::npos) << line;
    }
}

// The build's resources without the shipped question file.
class ResourcesWithoutQuestions {
public:
    ResourcesWithoutQuestions()
    {
        // Links top-level entries, so a subdirectory comes along whole. The links keep the path as
        // given, so the resource directory must be absolute: a relative one would be resolved from
        // the temporary directory. A link that cannot be made throws and fails the test.
        for (const auto& entry : std::filesystem::directory_iterator(NUMBROOK_RESOURCE_DIR))
            if (entry.path().filename() != "p1maths.json")
                std::filesystem::create_symlink(entry.path(), std::filesystem::path(m_dir.path()) / entry.path().filename());
    }
    const std::string& path() const { return m_dir.path(); }

private:
    testing_support::TempDir m_dir;
};

TEST(QuestionFit, AQuizWithNoQuestionToReadSaysSoInsteadOfAScore)
{
    // Declared outside the loop so that the directory outlives both apps that read from it.
    ResourcesWithoutQuestions resources;
    for (const char* button : { "button/btn_exec.png", "button/btn_test.png" }) {
        SCOPED_TRACE(button);
        testing_support::TestAppOptions options;
        options.resourceDir = resources.path();
        testing_support::TestApp t(options);
        t.advance(500ms);
        ASSERT_TRUE(t.tapImage(button));
        t.advance(500ms);
        EXPECT_TRUE(t.showsText(kNoQuestions));
        EXPECT_TRUE(t.showsText("Numbrook Practice"));
        // Searches for a part of each text, unlike dumped, so a score is caught whatever numbers
        // surround the word.
        for (const auto& j : t.harness().dump())
            EXPECT_EQ(j.value("text", "").find("Correct"), std::string::npos) << "no score for a quiz that never was";
        EXPECT_TRUE(t.tapText("Okay"));
        EXPECT_FALSE(t.showsText(kNoQuestions));
        // Nothing to move to: Next says it again, and Exit still leads home.
        EXPECT_TRUE(t.tapText("Next"));
        EXPECT_TRUE(t.showsText(kNoQuestions));
        EXPECT_TRUE(t.tapText("Okay"));
        // Two seconds are enough for a running countdown to leave 10:00, so the check below would
        // notice one.
        t.advance(2000ms);
        // The check is conditional because a quiz screen without a clock is acceptable too.
        if (t.harness().findId("clock")) {
            EXPECT_TRUE(t.showsText("10:00")) << "the clock never started";
        }
        EXPECT_TRUE(t.tapText("Exit"));
        t.advance(500ms);
        EXPECT_TRUE(t.harness().findImage("button/btn_exec.png"));
    }
}

} // namespace
} // namespace app
