// The script language: what each command does with a good line, and the exit code and words for a bad
// line or an unmet expectation.
#include "engine/display/rect.h"
#include "engine/display/text.h"
#include "engine/host/runtime.h"
#include "engine/host/script_runner.h"
#include "tests/support/bare_harness.h"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {

// Feeds short scripts to runScript on a harness without a real surface and compares the exit code
// and the written text. Code 0 means the script ran to its end or to quit, 1 that an expectation
// was not met, and 2 that a line could not be read or carried out. Each play() gets new streams
// but uses the fixture's one harness, so the clock, the focus and what was spoken carry over
// between scripts of the same test. Tests can therefore prepare the runtime directly, play a
// script, and then examine the harness.
struct Played {
    int code;
    std::string out;
    std::string err;
};

// A stage with a text "Hello" and a rect with the id "box", and nothing on the console.
class ScriptRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime& rt = harness->runtime();
        auto box = rt.display().newRect(100, 40, Color::rgb(0, 0, 0));
        box->setPosition(160, 200);
        box->setId("box");
        // The box goes in before the text, so it is child 0 of the layer. The key test fetches it
        // by that index and casts it to a Rect.
        rt.stage().layer(Layer::Screens).insert(box);
        auto hello = rt.display().newText("Hello", kSystemFont, 16);
        hello->setPosition(160, 300);
        rt.stage().layer(Layer::Screens).insert(hello);
    }

    Played play(const std::string& script)
    {
        std::istringstream in(script);
        std::ostringstream out, err;
        const int code = runScript(*harness, in, out, err, {});
        return { code, out.str(), err.str() };
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // harness, ready before SetUp runs.
    std::unique_ptr<Harness> harness = testing_support::bareHarness("iphone-640x1136", { 320, 568 }, Surface::Null);
};

TEST_F(ScriptRunner, EachBadLineAndUnmetExpectationIsNamedWithItsLineAndCode)
{
    struct Case {
        const char* script;
        int code;
        const char* err;
    };
    const Case cases[] = {
        { "bogus\n", 2, "line 1: bogus unknown command 'bogus'\n" },
        { "wait\n", 2, "line 1: wait expects a number\n" },
        { "wait 5 6\n", 2, "line 1: wait has more than it takes\n" },
        { "wait 86400001\n", 2, "line 1: wait waits from 0 to 86400000 ms\n" },
        { "wait 12x\n", 2, "line 1: wait expects a number, got '12x'\n" },
        { "tap 1\n", 2, "line 1: tap expects a number\n" },
        { "move 1 2 3\n", 2, "line 1: move has more than it takes\n" },
        { "tap-text Hello\n", 2, "line 1: tap-text expects a quoted text\n" },
        { "tap-text \"Hel\n", 2, "line 1: tap-text cannot read the quoted text\n" },
        { "tap-text \"nope\"\n", 2, "line 1: tap-text no text shows \"nope\"\n" },
        { "tap-image\n", 2, "line 1: tap-image expects an image file\n" },
        { "tap-image x.png\n", 2, "line 1: tap-image no image shows x.png\n" },
        { "shot\n", 2, "line 1: shot expects a file name\n" },
        { "dump now\n", 2, "line 1: dump has more than it takes\n" },
        { "quit now\n", 2, "line 1: quit has more than it takes\n" },
        { "settle 5\n", 2, "line 1: settle has more than it takes\n" },
        { "expect-id\n", 2, "line 1: expect-id expects an id\n" },
        { "key\n", 2, "line 1: key expects a key: Tab, Left, Right, Up, Down, Return, space or Escape\n" },
        { "key Home\n", 2, "line 1: key knows no key 'Home'\n" },
        { "key Space\n", 2, "line 1: key knows no key 'Space'\n" },
        { "key Shift+\n", 2, "line 1: key knows no key 'Shift+'\n" },
        { "key Tab Tab\n", 2, "line 1: key has more than it takes\n" },
        { "expect-image\n", 2, "line 1: expect-image expects an image file\n" },
        { "expect-console x\n", 2, "line 1: expect-console expects a quoted text\n" },
        { "expect-text \"nope\"\n", 1, "line 1: no text shows \"nope\"\n" },
        { "expect-no-text \"Hello\"\n", 1, "line 1: a text shows \"Hello\"\n" },
        { "expect-image x.png\n", 1, "line 1: no image shows x.png\n" },
        { "expect-no-id box\n", 1, "line 1: an object shows with the id box\n" },
        { "expect-id lid\n", 1, "line 1: nothing shows with the id lid\n" },
        { "expect-console \"x\"\n", 1, "line 1: the console never showed \"x\"\n" },
        { "expect-console-count 2 \"x\"\n", 1, "line 1: the console showed \"x\" 0 times\n" },
        { "expect-speech x\n", 2, "line 1: expect-speech expects a quoted text\n" },
        { "expect-speech \"x\"\n", 1, "line 1: nothing spoken contains \"x\"\n" },
        { "# note\n\nexpect-text \"Hello\"\nexpect-no-image x.png\nbogus\n", 2, "line 5: bogus unknown command 'bogus'\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Played p = play(c.script);
        EXPECT_EQ(p.code, c.code);
        // Compared whole, so a second message or any extra output on the error stream fails the
        // case.
        EXPECT_EQ(p.err, c.err);
    }
}

TEST_F(ScriptRunner, GoodLinesRunToTheEndOrToQuit)
{
    // The last script has a bad line after quit. It would give code 2 if it were read, so code 0
    // shows that quit stops the script there. In the third, a plain tap at a point away from both
    // objects is no error, unlike tap-text for a text that is not there.
    const char* const scripts[] = {
        "# only a comment\n\n",
        "expect-text \"Hello\"\nexpect-no-text \"Bye\"\nexpect-id box\nexpect-no-id lid\n",
        "expect-console-count 0 \"x\"\nwait 100\ndown 160 200\nmove 161 200\nup 161 200\ntap 10 10\n",
        "tap-text \"Hello\"\nsettle\nquit\nbogus\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const Played p = play(script);
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.err, "");
    }
}

TEST_F(ScriptRunner, ExpectSpeechPassesWhenSomethingSpokenSoFarContainsTheText)
{
    struct Case {
        const char* script;
        int code;
    };
    // "plus four" spans two words of one spoken text and is found. "four? Nine" would match only
    // if the two texts were joined.
    const Case cases[] = {
        { "expect-speech \"seven\"\n", 0 },
        { "expect-speech \"plus four\"\n", 0 },
        { "expect-speech \"Nine\"\n", 0 },
        // Each text on its own: two texts spoken one after the other do not make one.
        { "expect-speech \"four? Nine\"\n", 1 },
        { "expect-speech \"eight\"\n", 1 },
    };
    harness->runtime().audio().speak("What is seven plus four?");
    // Stopped at once, yet the cases still expect to find "seven": what counts is that speech was
    // asked for, not that it was heard to the end.
    harness->runtime().audio().stopSpeech();
    harness->runtime().audio().speak("Nine.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(play(c.script).code, c.code);
    }
}

TEST_F(ScriptRunner, KeyPressesAKeyByItsNameAsTheFocusRingShows)
{
    Runtime& rt = harness->runtime();
    int taps = 0;
    auto second = rt.display().newRect(100, 40, Color::rgb(0, 0, 0));
    second->setPosition(160, 400);
    second->setId("second");
    // The box comes from the layer as a general child, so it needs the cast to be handled together
    // with the new rect.
    for (RectPtr r : { std::static_pointer_cast<Rect>(rt.stage().layer(Layer::Screens).child(0)), second }) {
        r->setKeyRole(KeyRole::Focusable);
        // The box adds 1 and the other rect 100, so the one sum tells which of them was pressed
        // and how often.
        r->addTapListener([&taps, name = r->id()](const TapEvent&) {
            taps += name == "box" ? 1 : 100;
            return true;
        });
    }
    rt.stage().layer(Layer::Screens).insert(second);

    // The first Return finds nothing focused and adds 0. Tab focuses the box, where Return and
    // space add 1 each. Down moves to the second rect, where Return adds 100, and Shift+Tab goes
    // back to the box for 1 more: 103 in all. The keys after that press nothing and only have to
    // be accepted.
    const Played p = play("key Return\nexpect-no-id focus-ring\nkey Tab\nexpect-id focus-ring\nkey Return\nkey space\n"
                          "key Down\nkey Return\nkey Shift+Tab\nkey Return\nkey Escape\nkey Left\nkey Right\nkey Up\n");
    EXPECT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(taps, 1 + 1 + 100 + 1) << "Return and space press the focused object; nothing is focused at first";
}

TEST_F(ScriptRunner, WaitMovesTheClockAndDumpListsWhatShows)
{
    // Read first because the check is on the difference, whatever time the clock already shows.
    const Milliseconds before = harness->clock().now();
    const Played p = play("wait 250\ndump\n");
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(harness->clock().now(), before + 250);
    EXPECT_NE(p.out.find("\"id\":\"box\""), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("\"text\":\"Hello\""), std::string::npos) << p.out;
    // The size is written as a floating-point number, hence 16.0 and not 16.
    EXPECT_NE(p.out.find("\"size\":16.0"), std::string::npos) << p.out;
    // A text without a box is as large as its lines: its ink is its size.
    const auto hello = harness->findText("Hello");
    ASSERT_TRUE(hello);
    // The expected number goes through the same JSON library's formatting, so its digits match the
    // dump without rounding by hand.
    EXPECT_NE(p.out.find("\"inkWidth\":" + nlohmann::json(hello->width).dump()), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("\"inkHeight\":" + nlohmann::json(hello->height).dump()), std::string::npos) << p.out;
}

} // namespace
} // namespace engine
