// Touch delivery: topmost first, passing down until claimed, focus for claimed touches, taps through texts.
#include "engine/display/group.h"
#include "engine/display/rect.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/input/input_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Drives a router over a bare stage with made-up touches and checks who hears them. Touches enter
// through one helper, the router finds the objects under the point, and their listeners either
// write to a shared log or raise a tap counter. The log keeps the order of delivery, so comparing
// one string checks who was asked, in what order and with which phase. The stage is declared
// before the router, which is built on it.
class InputRouterTest : public ::testing::Test {
protected:
    Stage stage;
    InputRouter router { stage };
    std::string log;

    RectPtr box(Layer layer, const std::string& name, double x, double y, TouchResult answer)
    {
        auto r = Rect::create(100, 100, Color::rgb(0, 0, 0, 0));
        r->setPosition(x, y);
        r->addTouchListener([this, name, answer](const TouchEvent& e) {
            // The phase's numeric value picks the letter, so the enumerators must stay in the
            // order began, moved, ended, cancelled. A focused touch adds a star: a claimed move on
            // "a" is logged as "am* ".
            static const char* phases = "bmec";
            log += name + phases[static_cast<int>(e.phase)] + (e.focused ? "*" : "") + " ";
            return answer;
        });
        stage.layer(layer).insert(r);
        return r;
    }
    void send(TouchPhase phase, double x, double y) { router.handle({ phase, 0, { x, y } }); }
};

TEST_F(InputRouterTest, AnUnclaimedTouchPassesToTheObjectBeneath)
{
    box(Layer::Screens, "low", 50, 50, TouchResult::Claim);
    box(Layer::Screens, "high", 60, 60, TouchResult::Pass);
    // Positions are centres, so "low" spans 0 to 100 and "high" 10 to 110, and (60, 60) lies in
    // both. The one inserted later is on top and is asked first.
    send(TouchPhase::Began, 60, 60);
    EXPECT_EQ(log, "highb lowb ");
}

TEST_F(InputRouterTest, TheObjectThatClaimedTheDownKeepsTheRestOfTheTouch)
{
    box(Layer::Screens, "a", 50, 50, TouchResult::Claim);
    box(Layer::Screens, "b", 400, 50, TouchResult::Claim);
    send(TouchPhase::Began, 50, 50);
    // (400, 50) is the middle of "b" and far outside "a", yet "a" hears the move because its claim
    // bound the touch to it. The first entry has no star, as the focus follows from the listener's
    // answer.
    send(TouchPhase::Moved, 400, 50);
    send(TouchPhase::Ended, 400, 50);
    EXPECT_EQ(log, "ab am* ae* ");
}

TEST_F(InputRouterTest, HigherLayersComeFirstAndHiddenOrDisabledObjectsAreSkipped)
{
    box(Layer::Screens, "screen", 50, 50, TouchResult::Pass);
    auto dialog = box(Layer::Dialog, "dialog", 50, 50, TouchResult::Pass);
    send(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, "dialogb screenb ");
    log.clear();
    dialog->setVisible(false);
    stage.layer(Layer::Screens).setInputEnabled(false);
    send(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, "");
}

TEST_F(InputRouterTest, TapsGoThroughTextsToTheObjectBeneathAndNeedAStillFinger)
{
    auto target = Rect::create(100, 50, Color::rgb(200, 200, 200));
    target->setPosition(50, 50);
    int taps = 0;
    target->addTapListener([&](const TapEvent&) {
        ++taps;
        return true;
    });
    stage.layer(Layer::Screens).insert(target);
    TextStyle style;
    style.box = Size { 100, 50 };
    stage.layer(Layer::Overlay).insert(Text::create(nullptr, "A:3", style));
    // The layer holds the text now, so it is fetched back to be placed. The cast is unchecked and
    // relies on the text being the overlay's first child.
    auto t = std::static_pointer_cast<Text>(stage.layer(Layer::Overlay).child(0));
    t->setPosition(50, 50);

    send(TouchPhase::Began, 50, 50);
    send(TouchPhase::Ended, 52, 51);
    EXPECT_EQ(taps, 1);
    send(TouchPhase::Began, 50, 50);
    // (90, 50) is still on the target, which spans 0 to 100, so it is the 40 units travelled that
    // spoil the tap, not leaving the object. Coming back to the start does not restore it.
    send(TouchPhase::Moved, 90, 50);
    send(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(taps, 1) << "a touch that wandered is no tap";
}

TEST_F(InputRouterTest, AHandlerMayRemoveItsOwnObjectWhileTheTouchIsDelivered)
{
    auto r = Rect::create(100, 100, Color::rgb(0, 0, 0));
    r->setPosition(50, 50);
    // A raw pointer, since a shared one held by the object's own listener would be a cycle that
    // keeps the object alive after its removal.
    DisplayObject* self = r.get();
    int calls = 0;
    r->addTouchListener([self, &calls](const TouchEvent& e) {
        ++calls;
        if (e.phase == TouchPhase::Ended)
            self->removeSelf();
        return TouchResult::Claim;
    });
    stage.layer(Layer::Dialog).insert(r);
    r.reset();  // The stage holds the only reference now.
    send(TouchPhase::Began, 50, 50);
    send(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(stage.layer(Layer::Dialog).numChildren(), 0u);
    send(TouchPhase::Began, 50, 50);
    EXPECT_EQ(calls, 2);
}

RectPtr tapTarget(Stage& stage, Layer layer, int& taps)
{
    auto r = Rect::create(100, 100, Color::rgb(200, 200, 200));
    r->setPosition(50, 50);
    r->addTapListener([&taps](const TapEvent&) {
        ++taps;
        return true;
    });
    stage.layer(layer).insert(r);
    return r;
}

TEST_F(InputRouterTest, ATapMayWobbleAboutAFingertipButNoFurther)
{
    struct Case {
        const char* what;
        std::vector<Point> path;  // Where the finger is after coming down at (50, 50), the last point lifted.
        int taps;
    };
    const double slop = InputRouter::kTapSlop;
    // 0.7 of the slop on both axes is about 0.99 of it along the diagonal, so still within.
    // Exactly the slop counts as a tap, and the farthest point reached decides, not where the
    // finger lifts.
    const Case cases[] = {
        { "still", { { 50, 50 } }, 1 },
        { "a wobble within a fingertip", { { 50 + slop * 0.7, 50 - slop * 0.7 }, { 50 - slop, 50 }, { 52, 51 } }, 1 },
        { "lifted at the edge of a fingertip", { { 50, 50 + slop } }, 1 },
        { "lifted just beyond it", { { 50 + slop + 1, 50 } }, 0 },
        { "out and back again", { { 50, 50 + slop + 5 }, { 50, 50 } }, 0 },
    };
    for (const Case& c : cases) {
        int taps = 0;
        auto target = tapTarget(stage, Layer::Screens, taps);
        send(TouchPhase::Began, 50, 50);
        // Moves are sent for all points but the last, which is the lift; a path of one point sends
        // none. The path must not be empty, because back() is read below.
        for (std::size_t i = 0; i + 1 < c.path.size(); ++i)
            send(TouchPhase::Moved, c.path[i].x, c.path[i].y);
        send(TouchPhase::Ended, c.path.back().x, c.path.back().y);
        EXPECT_EQ(taps, c.taps) << c.what;
        // The listener refers to this round's counter, so the target has to go before the next
        // round puts another in the same place.
        target->removeSelf();
    }
}

TEST_F(InputRouterTest, WhatCameUnderTheFingerAfterItCameDownGetsNoTap)
{
    int first = 0, second = 0;
    auto a = tapTarget(stage, Layer::Screens, first);
    send(TouchPhase::Began, 50, 50);
    a->removeSelf();
    tapTarget(stage, Layer::Screens, second);
    send(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(first + second, 0);
}

TEST_F(InputRouterTest, ATouchClaimedAboveTapsNothingBeneath)
{
    int beneath = 0;
    tapTarget(stage, Layer::Screens, beneath);
    box(Layer::Dialog, "button", 50, 50, TouchResult::Claim);
    send(TouchPhase::Began, 50, 50);
    send(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(log, "buttonb buttone* ");
    EXPECT_EQ(beneath, 0);
}

TEST_F(InputRouterTest, AHolderThatGoesFromViewIsToldOnceAndHearsNoMore)
{
    auto holder = box(Layer::Dialog, "holder", 50, 50, TouchResult::Claim);
    box(Layer::Screens, "beneath", 50, 50, TouchResult::Claim);
    send(TouchPhase::Began, 50, 50);
    holder->setVisible(false);
    // The holder is hidden by now, so it hears a cancel in place of this move. The later events go
    // nowhere, not even to "beneath", which would have claimed them.
    send(TouchPhase::Moved, 52, 50);
    send(TouchPhase::Moved, 54, 50);
    send(TouchPhase::Ended, 54, 50);
    EXPECT_EQ(log, "holderb holderc* ");
}

TEST_F(InputRouterTest, CancellingAllTellsEveryHolderAndIgnoresTheRestOfTheirTouches)
{
    box(Layer::Screens, "held", 50, 50, TouchResult::Claim);
    send(TouchPhase::Began, 50, 50);
    router.cancelAll();
    send(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(log, "heldb heldc* ");
}

} // namespace
} // namespace engine
