// The app played with keys and with slow fingers: a key press runs exactly what a finger's does, the ring
// shows where the focus is and goes with the screen, and a long, wobbling press on a box still answers.
#include "engine/host/runtime.h"
#include "engine/input/key_focus.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {
namespace {

using engine::Key;
using namespace std::chrono_literals;

// One running app with the recorder of its ad calls. The plain pointer does not own the recorder,
// so use it only while the app is alive.
struct Played {
    std::unique_ptr<testing_support::TestApp> app;
    testing_support::RecordingAdSdk* ads { nullptr };
};

// The recorder has to be in the options before the app is built, and recordingAds also sets the
// pointer through which the tests reach it. The 500 ms let the menu appear before the first key or
// tap.
Played launch()
{
    Played p;
    testing_support::TestAppOptions options;
    options.surface = engine::Surface::Null;
    options.ads = testing_support::recordingAds(p.ads);
    p.app = std::make_unique<testing_support::TestApp>(options);
    p.app->advance(500ms);
    return p;
}

// "none" stands for no focus, so a test can compare the result without checking for null.
std::string focusedId(testing_support::TestApp& t)
{
    const engine::DisplayObject* f = t.runtime().keys().focused();
    return f ? f->id() : "none";
}

// Two apps are started alike and led through the same steps by different input. They are compared
// after every step, so a failure names the first step where they part.
TEST(QuizKeys, AKeyPressPlaysTheAppExactlyAsAFingerDoes)
{
    // The same pupil twice, once with a finger and once with keys: every step must leave the two apps
    // with the same console, the same ad calls and the same generator, interstitial chances included.
    struct Step {
        const char* what;
        std::function<void(testing_support::TestApp&)> finger;
        std::function<void(testing_support::TestApp&)> keys;
    };
    // The count is captured by value, since the returned function runs long after this call has
    // ended.
    auto tab = [](int n) {
        return [n](testing_support::TestApp& t) {
            for (int i = 0; i < n; ++i)
                t.harness().key(Key::Tab);
        };
    };
    // Runs two actions in order. Both are held as copies, so nested calls can build longer
    // sequences out of temporaries.
    auto then = [](std::function<void(testing_support::TestApp&)> a, std::function<void(testing_support::TestApp&)> b) {
        return [a, b](testing_support::TestApp& t) {
            a(t);
            b(t);
        };
    };
    auto key = [](Key k) { return [k](testing_support::TestApp& t) { t.harness().key(k); }; };
    auto tapText = [](const char* s) { return [s](testing_support::TestApp& t) { EXPECT_TRUE(t.tapText(s)) << s; }; };
    auto tapImage = [](const char* s) { return [s](testing_support::TestApp& t) { EXPECT_TRUE(t.tapImage(s)) << s; }; };
    auto wait = [](testing_support::TestApp& t) { t.advance(500ms); };

    // The Tab counts follow from where the last step left the focus. From A, six Tabs pass B, C,
    // D, Exit and Previous to reach Next; from Next, three pass the speaker and A to reach B; from
    // B, four pass C, D and Exit to reach Previous.
    std::vector<Step> steps = {
        { "the exercise button", then(tapImage("button/btn_exec.png"), wait), then(then(tab(2), key(Key::Return)), wait) },
        // Tab goes from the speaker to box A, B, C, D, Exit, Previous, Next and round again.
        { "answer box A", tapImage("images/box_a.png"), then(tab(2), key(Key::Return)) },
        { "Next", tapText("Next"), then(tab(6), key(Key::Return)) },
        { "box B", tapImage("images/box_b.png"), then(tab(3), key(Key::Space)) },
        { "Previous", tapText("Previous"), then(tab(4), key(Key::Return)) },
    };
    // The advance count is 2 here; the fourteenth of these ends the exercise.
    for (int i = 0; i < 14; ++i)
        steps.push_back({ "Next again", tapText("Next"), then(key(Key::Right), key(Key::Return)) });
    steps.push_back({ "Okay, by Return", tapText("Okay"), key(Key::Return) });
    // No Tab is needed: the focus is still on Next after the message is closed.
    steps.push_back({ "Next after the end", tapText("Next"), key(Key::Space) });
    steps.push_back({ "Okay, by Escape", tapText("Okay"), key(Key::Escape) });
    steps.push_back({ "Exit, by Escape", then(tapText("Exit"), wait), then(key(Key::Escape), wait) });
    // The screen has changed, so the focus starts anew: Tab sets it, and two presses of Down bring
    // it to the test button.
    steps.push_back({ "the test button", then(tapImage("button/btn_test.png"), wait),
                      then(then(key(Key::Tab), then(key(Key::Down), then(key(Key::Down), key(Key::Return)))), wait) });

    Played finger = launch();
    Played keys = launch();
    // A full-screen ad is there to be shown on a winning draw: the key's press must draw the same.
    finger.ads->setLoaded(engine::AdKind::Interstitial, true);
    keys.ads->setLoaded(engine::AdKind::Interstitial, true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.finger(*finger.app);
        s.keys(*keys.app);
        ASSERT_EQ(keys.app->console(), finger.app->console());
        ASSERT_EQ(keys.ads->calls(), finger.ads->calls());
        // These are copies, so the draws for the comparison do not move the apps' own generators.
        // The wide range makes equal numbers by mere chance very unlikely, about one in a million.
        engine::Random a = finger.app->main().random(), b = keys.app->main().random();
        ASSERT_EQ(a.between(1, 1000000), b.between(1, 1000000));
    }
    EXPECT_TRUE(keys.app->harness().findId("clock")) << "the keys reached the test";
}

// Follows the ring through one visit: absent at first, shown by Tab, gone during and after the
// switch of screens, back with the next Tab and removed by a touch.
TEST(QuizKeys, TheRingShowsOnceAKeyIsUsedAndGoesWithTheScreenOrATouch)
{
    Played p = launch();
    testing_support::TestApp& t = *p.app;
    EXPECT_FALSE(t.harness().findId("focus-ring"));
    t.harness().key(Key::Tab);
    EXPECT_EQ(focusedId(t), "grownups") << "the grown-ups' corner comes first, in reading order";
    t.harness().key(Key::Tab);
    EXPECT_EQ(focusedId(t), "exercise");
    const auto ring = t.harness().findId("focus-ring");
    const auto button = t.harness().findImage("button/btn_exec.png");
    // Both must be found before their sizes are read below.
    ASSERT_TRUE(ring && button);
    // The margin is added on both sides: around a button 100 wide the ring is 100 plus twice the
    // margin. Equal centres then show that it is not shifted up or down.
    EXPECT_DOUBLE_EQ(ring->width, button->width + 2 * engine::KeyFocus::kRingMargin);
    EXPECT_DOUBLE_EQ(ring->centre().y, button->centre().y);

    t.harness().key(Key::Return);
    EXPECT_FALSE(t.harness().findId("focus-ring")) << "the screen is switching";
    t.harness().key(Key::Tab);
    EXPECT_EQ(focusedId(t), "none") << "keys do nothing during the switch";
    t.advance(500ms);
    // The Tab pressed during the switch must not be saved up and take effect once the new screen
    // has appeared.
    EXPECT_FALSE(t.harness().findId("focus-ring"));
    t.harness().key(Key::Tab);
    EXPECT_EQ(focusedId(t), "speaker") << "the panel's speaker comes first, in reading order";
    t.harness().key(Key::Tab);
    EXPECT_EQ(focusedId(t), "A");
    EXPECT_TRUE(t.harness().findId("focus-ring"));
    t.tapText("Next");
    EXPECT_FALSE(t.harness().findId("focus-ring")) << "a finger puts the keys away";
}

// Holds a finger down for seven seconds in all and moves it a few units round the centre of box C.
// Neither the time nor the wobble may turn the press into something else.
TEST(QuizKeys, ASlowWobblingPressOnABoxStillAnswers)
{
    Played p = launch();
    testing_support::TestApp& t = *p.app;
    ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
    t.advance(500ms);
    const auto box = t.harness().findImage("images/box_c.png");
    ASSERT_TRUE(box);
    const engine::Point c = box->centre();
    t.harness().down(c.x, c.y);
    t.advance(4000ms);
    t.harness().move(c.x + 12, c.y - 8);
    t.advance(3000ms);
    t.harness().move(c.x - 10, c.y + 9);
    // The finger is lifted at a point it was not moved to before, so the release has to be judged
    // by its own position.
    t.harness().up(c.x + 6, c.y + 6);
    // Exactly one tap: the long hold must not repeat it and the moves must not add to it.
    EXPECT_EQ(t.runtime().console().count("Object tapped: C"), 1);
    // Either mark will do, as the test does not look up whether C is the right answer.
    EXPECT_TRUE(t.harness().findId("btn_yes") || t.harness().findId("btn_no"));
}

TEST(QuizKeys, AButtonActsOnASlowReleaseInsideItAndNotOutside)
{
    Played p = launch();
    testing_support::TestApp& t = *p.app;
    const auto button = t.harness().findImage("button/btn_exec.png");
    ASSERT_TRUE(button);
    const engine::Point c = button->centre();
    t.harness().down(c.x, c.y);
    t.advance(5000ms);
    // One full height below the centre is half a height below the lower edge: for a button 40
    // high, 20 units outside.
    t.harness().move(c.x, c.y + button->height);
    t.harness().up(c.x, c.y + button->height);
    t.advance(500ms);
    EXPECT_TRUE(t.harness().findImage("button/btn_exec.png")) << "lifted outside: still on the menu";
    // The same button is pressed again in the same app, so the abandoned press must not have left
    // it unable to act.
    t.harness().down(c.x, c.y);
    t.advance(5000ms);
    // This time the finger moves sideways by 60, which is still on the button, so a shift alone
    // must not cancel the press.
    t.harness().move(c.x + 60, c.y);
    t.harness().up(c.x + 60, c.y);
    t.advance(500ms);
    EXPECT_TRUE(t.harness().findImage("images/box_a.png")) << "lifted inside after five seconds: the exercise";
}

} // namespace
} // namespace app
