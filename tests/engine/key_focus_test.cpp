// Keys over a stage: the reading order and the spatial moves of the focus, presses that arrive as a touch
// on the focused object, the ring that shows only once a key is used, and the dialog and full-screen ad
// that keep keys from the screen beneath.
#include "engine/display/group.h"
#include "engine/display/rect.h"
#include "engine/display/stage.h"
#include "engine/input/input_router.h"
#include "engine/input/key_focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Sends key presses to a KeyFocus over a real stage and router, and reads back what was focused,
// tapped or ringed. Moving keys change the focus; pressing keys become touches sent through the
// router, whose taps the items add to a string. The stage, router and key focus are declared in
// that order because each is built from those before it. The members are public so that the
// lambdas in the case tables can reach them through a fixture reference.
class KeyFocusTest : public ::testing::Test {
public:
    Stage stage;
    InputRouter router { stage };
    KeyFocus keys { stage, router };
    std::string taps;

    // A 40 × 30 object at (x, y) that logs its name when tapped.
    RectPtr item(const std::string& name, double x, double y, KeyRole role = KeyRole::Focusable,
                 Layer layer = Layer::Screens)
    {
        auto r = Rect::create(40, 30, Color::rgb(200, 200, 200));
        r->setPosition(x, y);
        r->setId(name);
        r->setKeyRole(role);
        r->addTapListener([this, name](const TapEvent&) {
            taps += name + " ";
            return true;
        });
        stage.layer(layer).insert(r);
        return r;
    }
    // A whole keystroke, down and up with the same shift state. Repeated calls therefore never
    // leave a key held.
    void press(Key key, bool shift = false)
    {
        keys.handle({ key, KeyPhase::Pressed, shift });
        keys.handle({ key, KeyPhase::Released, shift });
    }
    std::string focused() const { return keys.focused() ? keys.focused()->id() : "none"; }
    // The ring is found by its id among the overlay's children. One that exists but is hidden
    // counts as no ring, so callers need not care whether it is removed or just switched off.
    const DisplayObject* ring() const
    {
        const Group& overlay = stage.layer(Layer::Overlay);
        for (const auto& c : overlay.children())
            if (c->id() == "focus-ring" && c->isVisible())
                return c.get();
        return nullptr;
    }
    // A quiz screen's arrangement: two rows of two boxes and a row of three buttons.
    void quizLayout()
    {
        item("A", 80, 200);
        item("B", 240, 200);
        item("C", 80, 280);
        item("D", 240, 280);
        item("exit", 50, 480, KeyRole::Cancel);
        item("P", 140, 482);  // A little lower: the same row all the same.
        // By height alone this would come before "exit" and "P" (478, 480, 482). The expected
        // order exit, P, N holds only if such small differences make one row, read from left to
        // right.
        item("N", 250, 478);
    }
};

TEST_F(KeyFocusTest, TabFollowsTheReadingOrderAndShiftTabGoesBack)
{
    quizLayout();
    std::string order;
    // Seven objects and eight presses, so the last press shows the wrap from "N" back to "A". The
    // Shift-Tab below then wraps the other way.
    for (int i = 0; i < 8; ++i) {
        press(Key::Tab);
        order += focused() + " ";
    }
    EXPECT_EQ(order, "A B C D exit P N A ");
    press(Key::Tab, true);
    EXPECT_EQ(focused(), "N");
    press(Key::Tab, true);
    EXPECT_EQ(focused(), "P");
}

TEST_F(KeyFocusTest, ShiftTabFirstFocusesTheLastObject)
{
    quizLayout();
    press(Key::Tab, true);
    EXPECT_EQ(focused(), "N");
}

TEST_F(KeyFocusTest, ArrowsMoveToTheNearestObjectThatWay)
{
    quizLayout();
    struct Case {
        const char* from;
        Key key;
        const char* to;
    };
    // Where two objects lie that way, the one less far to the side wins: from "P" at x 140, "C" is
    // 60 off and "D" 100, so Up goes to "C". With nothing that way the focus stays put, as for "A"
    // and Up; arrows do not wrap as Tab does.
    const Case cases[] = {
        { "A", Key::Right, "B" }, { "B", Key::Left, "A" },   { "A", Key::Down, "C" },    { "C", Key::Up, "A" },
        { "D", Key::Down, "N" },  { "C", Key::Down, "exit" }, { "exit", Key::Right, "P" }, { "P", Key::Right, "N" },
        { "N", Key::Up, "D" },    { "A", Key::Up, "A" },      { "A", Key::Left, "A" },    { "N", Key::Right, "N" },
        { "P", Key::Up, "C" },
    };
    // The focus carries over from one case to the next. Eight Tabs are enough to come round to any
    // of the seven objects, and the bound keeps a failing Tab from looping for ever.
    for (const Case& c : cases) {
        // Tab round to the starting object, then the arrow.
        for (int i = 0; i < 8 && focused() != c.from; ++i)
            press(Key::Tab);
        ASSERT_EQ(focused(), c.from);
        press(c.key);
        EXPECT_EQ(focused(), c.to) << c.from << " then key " << keyName(c.key);
    }
}

TEST_F(KeyFocusTest, AnArrowFirstFocusesTheFirstObject)
{
    quizLayout();
    // With nothing focused the arrow's direction does not matter: Down lands on "A", not on the
    // row below it.
    press(Key::Down);
    EXPECT_EQ(focused(), "A");
}

TEST_F(KeyFocusTest, ReturnAndSpacePressTheFocusedObjectAsAFingerWould)
{
    quizLayout();
    press(Key::Return);
    press(Key::Space);
    EXPECT_EQ(taps, "") << "nothing is focused before a key moves the focus";
    press(Key::Tab);
    press(Key::Return);
    press(Key::Right);
    press(Key::Space);
    EXPECT_EQ(taps, "A B ");

    // A touch listener sees the press come down and go up on the object's centre.
    std::vector<TouchPhase> phases;
    Point at;
    auto button = item("button", 160, 380);
    button->addTouchListener([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        at = e.position;
        return TouchResult::Claim;
    });
    // This has no bound and ends only because Tab comes round to the button. At height 380 it is a
    // row of its own, three Tabs on from "B": C, D, button.
    while (focused() != "button")
        press(Key::Tab);
    press(Key::Return);
    EXPECT_EQ(phases, (std::vector<TouchPhase> { TouchPhase::Began, TouchPhase::Ended }));
    EXPECT_DOUBLE_EQ(at.x, 160);
    EXPECT_DOUBLE_EQ(at.y, 380);
}

TEST_F(KeyFocusTest, ReleasesAloneDoNothing)
{
    quizLayout();
    keys.handle({ Key::Tab, KeyPhase::Released, false });
    EXPECT_EQ(focused(), "none");
    press(Key::Tab);
    // "A" is focused here, so a release that acted would show up as a tap.
    keys.handle({ Key::Return, KeyPhase::Released, false });
    EXPECT_EQ(taps, "");
}

TEST_F(KeyFocusTest, EscapePressesTheWayBackWhereverTheFocusIs)
{
    quizLayout();
    press(Key::Escape);
    EXPECT_EQ(taps, "exit ");
    press(Key::Tab);
    // The focus is on "A" now, yet "exit" is tapped again: Escape goes by the Cancel role and not
    // by the focus.
    press(Key::Escape);
    EXPECT_EQ(taps, "exit exit ");
}

TEST_F(KeyFocusTest, TheRingShowsOnlyOnceAKeyIsUsedAndFollowsTheFocus)
{
    quizLayout();
    EXPECT_EQ(ring(), nullptr);
    press(Key::Tab);
    ASSERT_NE(ring(), nullptr);
    Bounds b = ring()->contentBounds();
    // "A" is 40 wide about x 80, so its left edge is at 60, and the ring starts one margin further
    // left. The width gains a margin on both sides.
    EXPECT_DOUBLE_EQ(b.x, 80 - 20 - KeyFocus::kRingMargin);
    EXPECT_DOUBLE_EQ(b.width, 40 + 2 * KeyFocus::kRingMargin);
    press(Key::Right);
    b = ring()->contentBounds();
    EXPECT_DOUBLE_EQ(b.centre().x, 240);
    EXPECT_DOUBLE_EQ(b.centre().y, 200);
    // Above what the overlay gains later.
    auto late = Rect::create(10, 10, Color::rgb(0, 0, 0));
    stage.layer(Layer::Overlay).insert(late);
    // The late object was inserted above the ring; refresh has to bring the ring back to the end
    // of the children, which is the top.
    keys.refresh();
    EXPECT_EQ(stage.layer(Layer::Overlay).children().back()->id(), "focus-ring");
}

TEST_F(KeyFocusTest, TheFocusGoesWithATouchAHiddenObjectOrAScreenClosedToInput)
{
    struct Case {
        const char* what;
        std::function<void(KeyFocusTest&, Rect&)> change;
    };
    const Case cases[] = {
        { "a finger came down", [](KeyFocusTest& t, Rect&) { t.keys.onTouch(); } },
        { "the object was hidden", [](KeyFocusTest&, Rect& r) { r.setVisible(false); } },
        { "the object was removed", [](KeyFocusTest&, Rect& r) { r.removeSelf(); } },
        { "the screen is switching", [](KeyFocusTest& t, Rect&) { t.stage.layer(Layer::Screens).setInputEnabled(false); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case closes this layer, so opening it here keeps the rounds independent of
        // their order.
        stage.layer(Layer::Screens).setInputEnabled(true);
        auto r = item("only", 100, 100);
        press(Key::Tab);
        ASSERT_EQ(focused(), "only");
        c.change(*this, *r);
        // Apart from onTouch, the changes are made to the stage without telling the key focus, so
        // the checks come after a refresh. In the removal case "r" still keeps the object alive,
        // so the focus must go because the object left the stage, not because it was destroyed.
        keys.refresh();
        EXPECT_EQ(focused(), "none");
        EXPECT_EQ(ring(), nullptr);
        press(Key::Return);
        EXPECT_EQ(taps, "");
        r->removeSelf();
    }
}

TEST_F(KeyFocusTest, KeysDoNothingWhileTheScreenIsClosedToInput)
{
    quizLayout();
    stage.layer(Layer::Screens).setInputEnabled(false);
    for (Key k : { Key::Tab, Key::Down, Key::Return, Key::Escape })
        press(k);
    EXPECT_EQ(focused(), "none");
    EXPECT_EQ(taps, "");
}

TEST_F(KeyFocusTest, UnderADialogOnlyReturnAndEscapeWorkAndTheyAnswerTheDialog)
{
    quizLayout();
    // Gives the screen a focus before the dialog opens, so that the checks can tell a focus left
    // alone from one that was never set.
    press(Key::Tab);
    // The dialog: a layer that takes every touch, and a button above it.
    auto modal = Rect::create(1000, 1000, Color::rgb(0, 0, 0, 128));
    modal->addTouchListener([](const TouchEvent&) { return TouchResult::Claim; });
    stage.layer(Layer::Dialog).insert(modal);
    item("okay", 160, 300, KeyRole::Cancel, Layer::Dialog);

    for (Key k : { Key::Tab, Key::Right, Key::Down, Key::Space })
        press(k);
    EXPECT_EQ(focused(), "A") << "the screen's focus stays where it was";
    EXPECT_EQ(taps, "");
    // "A" still has the focus, but Return goes to the dialog's button, as Escape does, which gives
    // "okay" twice.
    press(Key::Return);
    press(Key::Escape);
    EXPECT_EQ(taps, "okay okay ");
}

TEST_F(KeyFocusTest, UnderAFullScreenAdKeysDoNothing)
{
    quizLayout();
    // Visible and focusable, yet Tab does not reach it, and Escape does not fall through to "exit"
    // on the screen beneath.
    item("close", 300, 20, KeyRole::Focusable, Layer::Interstitial);
    for (Key k : { Key::Tab, Key::Return, Key::Escape })
        press(k);
    EXPECT_EQ(taps, "");
    EXPECT_EQ(focused(), "none");
}

} // namespace
} // namespace engine
