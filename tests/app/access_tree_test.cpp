// The app as a screen reader is told it: the roles and names `dump` shows on each screen, the tree's reading
// order and boxes, presses through the tree that play exactly as a finger does, and what the live region says.
#include "engine/access/access_tree.h"
#include "engine/ads/house_ads.h"
#include "engine/host/runtime.h"
#include "engine/input/key_focus.h"
#include "tests/support/recording_ad_sdk.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app {
namespace {

using namespace std::chrono_literals;
using testing_support::TestApp;
using RoleName = std::pair<std::string, std::string>;

// The end text with nothing answered right, byte for byte: the spaces around the line breaks and
// the full-width mark and colon are part of it, so a plain "!" or ":" would match nothing.
const std::string kExerciseEnd = " Exercise Complete！ \n\nCorrect：0";

// One running app with the SDK it was given. The app owns the SDK; `ads` only points at it, and
// stays null when the app was launched with the house network.
struct Played {
    std::unique_ptr<TestApp> app;
    testing_support::RecordingAdSdk* ads { nullptr };
};

// With recorded ads, nothing of an ad is drawn unless the case asks for the house network.
Played launch(bool houseAds = false)
{
    Played p;
    testing_support::TestAppOptions options;
    options.surface = engine::Surface::Null;
    // The factory fills in `p.ads` when the app calls it, which happens while TestApp is being
    // built. Until then the pointer is null.
    if (!houseAds)
        options.ads = testing_support::recordingAds(p.ads);
    p.app = std::make_unique<TestApp>(options);
    p.app->advance(500ms);
    return p;
}

// The role and name pairs of the dump, in its order. Entries without a role are skipped; one that
// has a role must have a name too, as that is read without a check.
std::vector<RoleName> dumpedRoles(TestApp& t)
{
    std::vector<RoleName> out;
    for (const auto& j : t.harness().dump())
        if (j.contains("role"))
            out.emplace_back(j["role"].get<std::string>(), j["name"].get<std::string>());
    return out;
}

// The first node with this name, or null. The pointer goes into the tree's own list, so a caller
// that lets the app move on should copy the key first, as the focus case below does.
const engine::AccessNode* nodeNamed(TestApp& t, const std::string& name)
{
    for (const engine::AccessNode& n : t.runtime().access().nodes())
        if (n.name == name)
            return &n;
    return nullptr;
}

// A press through the tree, as a screen reader's activation sends it.
void pressNamed(TestApp& t, const std::string& name)
{
    // A missing name fails here and leaves this helper only; the calling test runs on. The node's
    // key, not its name, is what the runtime is asked to press.
    const engine::AccessNode* node = nodeNamed(t, name);
    ASSERT_TRUE(node) << name;
    EXPECT_TRUE(t.runtime().pressAccessNode(node->key)) << name;
}

// The box's name as its choice text shows it: "A:10" on the box is "A: 10".
std::string boxName(TestApp& t, int index)
{
    // Index 0 to 3 gives the letters A to D, which are also the ids of the boxes.
    const std::string letter(1, static_cast<char>('A' + index));
    const auto box = t.harness().findId(letter);
    for (const auto& j : t.harness().dump()) {
        if (j["kind"] != "text" || !box)
            continue;
        // The dump gives a text's left and top edge, so half its size is added: a text at x 100
        // and 40 wide has its centre at 120. The choice is an object apart from its box, and is
        // matched by lying inside it and starting with the box's letter and a colon.
        const double cx = j["x"].get<double>() + j["width"].get<double>() / 2;
        const double cy = j["y"].get<double>() + j["height"].get<double>() / 2;
        const std::string text = j["text"];
        if (box->contains({ cx, cy }) && text.rfind(letter + ":", 0) == 0)
            return letter + ": " + text.substr(2);
    }
    // Returned in place of a failure, so that the comparison that uses the name fails and shows
    // which box had no choice.
    return "(no choice on box " + letter + ")";
}

// From the menu to the first question. The half second lets the change of screen finish before the
// caller looks or taps.
void toExercise(TestApp& t)
{
    ASSERT_TRUE(t.tapImage("button/btn_exec.png"));
    t.advance(500ms);
}

// Each case starts a new app, walks it to one screen and looks there for the same pairs twice: in
// the dump and in the tree. What must be out of reach is looked for in the tree alone, since the
// dump may still show it.
TEST(AccessTree, DumpShowsTheRoleAndNameOfWhatEachScreenShows)
{
    struct Case {
        const char* what;
        bool houseAds;
        std::function<void(TestApp&)> reach;
        std::vector<RoleName> present;
        // Shown, perhaps, but out of a reader's reach: not in the tree.
        std::vector<RoleName> unreachable;
    };
    const std::vector<Case> cases = {
        { "the menu", false, [](TestApp&) {},
          { { "button", "Exercise" }, { "button", "Test" }, { "heading", "Numbrook Practice Questions and Test" },
            { "button", "Progress for grown-ups (hold for two seconds)" } },
          {} },
        { "the progress screen", false,
          [](TestApp& t) {
              // The gate acts only when held, so the touch goes down, two seconds pass, and only
              // then does it lift. A tap here would leave the app on the menu.
              const auto gate = t.harness().findId("grownups");
              ASSERT_TRUE(gate);
              t.harness().down(gate->centre().x, gate->centre().y);
              t.advance(2000ms);
              t.harness().up(gate->centre().x, gate->centre().y);
              t.advance(500ms);
          },
          { { "button", "Back" }, { "text", "No results yet." } }, { { "button", "Exercise" } } },
        { "a question of the exercise", false, toExercise,
          { { "button", "Read aloud" }, { "text", "Right: 0" }, { "text", "Wrong: 0" }, { "button", "Exit" },
            { "button", "Previous" }, { "button", "Next" } },
          { { "button", "Exercise" } } },
        { "the test, five seconds in", false,
          [](TestApp& t) {
              // Five and a half seconds after the tap the clock has counted five whole ones: 10:00
              // less 0:05 is the 9 minutes 55 seconds expected.
              ASSERT_TRUE(t.tapImage("button/btn_test.png"));
              t.advance(500ms);
              t.advance(5000ms);
          },
          { { "timer", "9 minutes 55 seconds left" }, { "text", "Right: 0" } }, {} },
        { "the end of the exercise", false,
          [](TestApp& t) {
              // No box is tapped on the way, which is why the message at the end counts 0 correct.
              toExercise(t);
              for (int i = 0; i < 15; ++i)
                  ASSERT_TRUE(t.tapText("Next"));
          },
          { { "dialog", kExerciseEnd }, { "text", kExerciseEnd }, { "button", "Okay" } }, {} },
        { "a full-screen ad", true,
          [](TestApp& t) {
              t.advance(5000ms);  // The house network loads its full-screen ad.
              toExercise(t);
              // Whether an ad comes up hangs on a draw, so the walk goes on until its close
              // picture is there, for 15 presses at the most. If none came by then, the checks for
              // "Close ad" fail.
              for (int i = 0; i < 15 && !t.harness().findImage(engine::HouseAds::kCloseImage); ++i) {
                  // Okay is tried only when there is no Next to tap, as when the end message is
                  // up.
                  ASSERT_TRUE(t.tapText("Next") || t.tapText("Okay"));
                  t.advance(2500ms);  // The close button comes after its delay.
              }
          },
          { { "button", "Close ad" }, { "text", "Ad" } }, { { "button", "Next" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Played p = launch(c.houseAds);
        c.reach(*p.app);
        const auto roles = dumpedRoles(*p.app);
        for (const RoleName& r : c.present)
            EXPECT_NE(std::find(roles.begin(), roles.end(), r), roles.end()) << r.first << " \"" << r.second << "\"";
        std::vector<RoleName> tree;
        for (const engine::AccessNode& n : p.app->runtime().access().nodes())
            tree.emplace_back(engine::accessRoleName(n.role), n.name);
        for (const RoleName& r : c.present)
            EXPECT_NE(std::find(tree.begin(), tree.end(), r), tree.end()) << "in the tree: " << r.second;
        // Role and name are compared together, so another node with the same name but a different
        // role does not count as a find.
        for (const RoleName& r : c.unreachable)
            EXPECT_EQ(std::find(tree.begin(), tree.end(), r), tree.end()) << r.first << " \"" << r.second << "\"";
    }
}

TEST(AccessTree, AQuestionReadsInTheKeysOrderWithEachBoxNamedByItsLetterAndChoice)
{
    Played p = launch();
    TestApp& t = *p.app;
    toExercise(t);
    // Which question comes up is not fixed here, so its text is read from the dump by id and then
    // expected as the heading.
    const auto question = t.harness().dump();
    std::string questionText;
    for (const auto& j : question)
        if (j.value("id", "") == "query_text")
            questionText = j["text"];
    ASSERT_FALSE(questionText.empty());

    std::vector<RoleName> tree;
    for (const engine::AccessNode& n : t.runtime().access().nodes())
        tree.emplace_back(engine::accessRoleName(n.role), n.name);
    // The whole list is compared, so a node too many, one missing or two swapped all fail. There
    // are eleven: two counters, the question, the speaker, four boxes and three buttons.
    const std::vector<RoleName> expected = {
        { "text", "Right: 0" },        { "text", "Wrong: 0" },      { "heading", questionText },
        { "button", "Read aloud" },    { "button", boxName(t, 0) }, { "button", boxName(t, 1) },
        { "button", boxName(t, 2) },   { "button", boxName(t, 3) }, { "button", "Exit" },
        { "button", "Previous" },      { "button", "Next" },
    };
    EXPECT_EQ(tree, expected) << "the hidden marks are left out; the choices' own texts are said by their boxes";

    // Each node's box is its object's, in content units.
    const engine::AccessNode* a = nodeNamed(t, boxName(t, 0));
    // The tree's node for box A is held against the bounds of the box's picture, found by another
    // route than the tree.
    const auto box = t.harness().findImage("images/box_a.png");
    ASSERT_TRUE(a && box);
    EXPECT_DOUBLE_EQ(a->bounds.x, box->x);
    EXPECT_DOUBLE_EQ(a->bounds.y, box->y);
    EXPECT_DOUBLE_EQ(a->bounds.width, box->width);
    EXPECT_DOUBLE_EQ(a->bounds.height, box->height);
}

// Two apps launched alike take the same steps side by side, one by taps and one by presses through
// the tree. After each step their console, ad calls, speech and random generator must agree.
TEST(AccessTree, APressThroughTheTreePlaysTheAppExactlyAsAFingerDoes)
{
    struct Step {
        const char* what;
        std::function<void(TestApp&)> finger;
        std::function<void(TestApp&)> tree;
    };
    // These make the steps without running them. The captured pointers are to string literals,
    // which live as long as the program, so they are still good when a step runs.
    auto tapText = [](const char* s) { return [s](TestApp& t) { EXPECT_TRUE(t.tapText(s)) << s; }; };
    auto tapImage = [](const char* s) { return [s](TestApp& t) { EXPECT_TRUE(t.tapImage(s)) << s; }; };
    auto press = [](const char* name) { return [name](TestApp& t) { pressNamed(t, name); }; };
    // The name is looked up when the step runs, not when the list is built, because it depends on
    // the question then on the screen.
    auto pressBox = [](int i) { return [i](TestApp& t) { pressNamed(t, boxName(t, i)); }; };
    auto waited = [](std::function<void(TestApp&)> f) {
        return [f](TestApp& t) {
            f(t);
            t.advance(500ms);
        };
    };

    std::vector<Step> steps = {
        { "the exercise button", waited(tapImage("button/btn_exec.png")), waited(press("Exercise")) },
        { "answer box A", tapImage("images/box_a.png"), pressBox(0) },
        { "Next", tapText("Next"), press("Next") },
        { "box D", tapImage("images/box_d.png"), pressBox(3) },
        { "the speaker", tapImage("images/speaker.png"), press("Read aloud") },
        { "Previous", tapText("Previous"), press("Previous") },
    };
    for (int i = 0; i < 14; ++i)
        steps.push_back({ "Next again", tapText("Next"), press("Next") });
    steps.push_back({ "Okay", tapText("Okay"), press("Okay") });
    steps.push_back({ "Exit", waited(tapText("Exit")), waited(press("Exit")) });
    steps.push_back({ "the test button", waited(tapImage("button/btn_test.png")), waited(press("Test")) });

    Played finger = launch();
    Played tree = launch();
    // A full-screen ad is there to be shown on a winning draw: the tree's press must draw the same.
    finger.ads->setLoaded(engine::AdKind::Interstitial, true);
    tree.ads->setLoaded(engine::AdKind::Interstitial, true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.finger(*finger.app);
        s.tree(*tree.app);
        // These stop the test at the first step where the two part; after that the later steps
        // would differ too and say nothing new.
        ASSERT_EQ(tree.app->console(), finger.app->console());
        ASSERT_EQ(tree.ads->calls(), finger.ads->calls());
        ASSERT_EQ(tree.app->harness().audio().spoken(), finger.app->harness().audio().spoken());
        // The generators are copied, so this look spends no draw of either app. One number out of
        // a million is compared: if one app had drawn more often than the other, the two would
        // almost surely differ.
        engine::Random a = finger.app->main().random(), b = tree.app->main().random();
        ASSERT_EQ(a.between(1, 1000000), b.between(1, 1000000));
    }
    // Guards against both apps standing still in agreement: the clock shows that the steps really
    // led to the test.
    EXPECT_TRUE(tree.app->harness().findId("clock")) << "the tree reached the test";

    // What is no button takes no press, and a node that has gone is none.
    const auto before = tree.app->console();
    const engine::AccessNode* counter = nodeNamed(*tree.app, "Right: 0");
    ASSERT_TRUE(counter);
    EXPECT_FALSE(tree.app->runtime().pressAccessNode(counter->key));
    EXPECT_FALSE(tree.app->runtime().pressAccessNode(123456789));
    EXPECT_EQ(tree.app->console(), before);
}

// Announcements are taken after each action, and taking them empties the list, so each check sees
// only what was said since the one before.
TEST(AccessTree, TheLiveRegionSaysEachAnswerTheScoreAndTheClockOnceAMinute)
{
    Played p = launch();
    TestApp& t = *p.app;
    engine::AccessTree& access = t.runtime().access();
    toExercise(t);
    EXPECT_TRUE(access.takeAnnouncements().empty()) << "a question comes without a word";

    // Box A on one question after another, until one was right and one wrong.
    bool right = false, wrong = false;
    // Tapping A is right on some questions and wrong on others. The loop ends as soon as both have
    // been seen, and the check after it fails if 14 questions did not bring both.
    for (int i = 0; i < 14 && !(right && wrong); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(t.tapImage("images/box_a.png"));
        const auto said = access.takeAnnouncements();
        if (t.harness().findId("btn_yes")) {
            right = true;
            EXPECT_EQ(said, std::vector<std::string> { "Right" });
        } else {
            wrong = true;
            std::string letter;
            // A was tapped and was wrong, so the right letter can only be B, C or D. It is read
            // from the answer shown on the screen, with its full-width colon.
            for (const char* l : { "B", "C", "D" })
                if (t.showsText(std::string("Answer：") + l))
                    letter = l;
            ASSERT_FALSE(letter.empty());
            EXPECT_EQ(said, std::vector<std::string> { "Wrong, the answer is " + letter });
        }
        ASSERT_TRUE(t.tapImage("images/box_a.png"));
        EXPECT_TRUE(access.takeAnnouncements().empty()) << "a second tap decides nothing";
        ASSERT_TRUE(t.tapText("Next"));
    }
    EXPECT_TRUE(right && wrong);
    // Goes on to the end message: the loop stops when the message is up, or when there is no Next
    // left to tap.
    while (t.tapText("Next"))
        if (t.harness().findId("message"))
            break;
    const auto end = access.takeAnnouncements();
    ASSERT_FALSE(end.empty());
    // Only the start is compared, because the count that follows depends on how many of the A
    // answers were right.
    EXPECT_EQ(end.back().rfind(" Exercise Complete！ \n\nCorrect：", 0), 0u) << end.back();

    ASSERT_TRUE(t.tapText("Okay"));
    ASSERT_TRUE(t.tapText("Exit"));
    t.advance(500ms);
    ASSERT_TRUE(t.tapImage("button/btn_test.png"));
    t.advance(500ms);
    EXPECT_EQ(access.takeAnnouncements(), std::vector<std::string> { "10 minutes left" });
    struct Tick {
        std::chrono::milliseconds wait;
        std::vector<std::string> said;
    };
    // From 10:00, 1 second gives 9:59 and 58 more give 9:01, both silent; the next makes 9:00 and
    // is said. One more gives 8:59, and 59 more make 8:00.
    const Tick ticks[] = {
        { 1000ms, {} }, { 58000ms, {} }, { 1000ms, { "9 minutes left" } }, { 1000ms, {} },
        { 59000ms, { "8 minutes left" } },
    };
    for (const Tick& k : ticks) {
        // Time goes on a second at a call, so a wait of 58000ms is 58 calls and not one leap over
        // many ticks.
        for (auto waited = 0ms; waited < k.wait; waited += 1000ms)
            t.advance(1000ms);
        EXPECT_EQ(access.takeAnnouncements(), k.said);
    }
}

TEST(AccessTree, TheFocusRingAndTheTreesFocusFollowEachOtherAndAStillScreenChangesNothing)
{
    Played p = launch();
    TestApp& t = *p.app;
    engine::AccessTree& access = t.runtime().access();
    toExercise(t);
    const engine::AccessNode* next = nodeNamed(t, "Next");
    ASSERT_TRUE(next);
    // Copied because the node may not outlast the changes below, while its key is compared again
    // after them.
    const std::uint64_t nextKey = next->key;
    EXPECT_TRUE(access.focus(nextKey));
    // No time passes between the tree's focus and the check, so the runtime's pass is run by hand
    // to bring the keys into line.
    t.runtime().afterPass();
    ASSERT_TRUE(t.runtime().keys().focused());
    EXPECT_EQ(t.runtime().keys().focused()->id(), "N");
    EXPECT_EQ(access.focused(), nextKey);
    // Next is last in the reading order, so Tab goes round to the start. The counters and the
    // question are no stops for the keys, which makes the speaker the first.
    t.harness().key(engine::Key::Tab);
    EXPECT_EQ(t.runtime().keys().focused()->id(), "speaker") << "Tab goes on from where the reader was";
    EXPECT_EQ(access.focused(), nodeNamed(t, "Read aloud")->key);
    const engine::AccessNode* counter = nodeNamed(t, "Wrong: 0");
    ASSERT_TRUE(counter);
    EXPECT_FALSE(access.focus(counter->key)) << "the keys never stop on a text";

    // The version must stand still over ten seconds in which nothing on the screen changes, and go
    // up once Next brings another question.
    const std::uint64_t version = access.version();
    t.advance(10000ms);
    EXPECT_EQ(access.version(), version);
    ASSERT_TRUE(t.tapText("Next"));
    EXPECT_GT(access.version(), version);
}

} // namespace
} // namespace app
