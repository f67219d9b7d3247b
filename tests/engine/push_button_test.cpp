// Push buttons: what a touch that begins on the button does as it moves off, back and ends, for both kinds.
#include "engine/widgets/push_button.h"

#include "engine/display/stage.h"
#include "tests/support/bare_harness.h"

#include <gtest/gtest.h>

namespace {

using engine::PushButton;
using engine::TouchPhase;

// Each test lays a button over a screen-wide rect that claims and counts whatever touches reach
// it, sends pointer events through the runtime, and then checks the pressed state, the recorded
// releases and that count. The rect goes on the stage in SetUp, before place adds a button, so the
// button lies above it. A touch belongs to whichever object claimed its beginning, even after it
// moves elsewhere, and this is why the count shows whether a button let a touch through.
class PushButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = testing_support::bareHarness("iphone-640x1136", { 320, 568 }, engine::Surface::Null);
        // Something beneath the buttons that would hear any touch they let through.
        auto under = h->runtime().display().newRect(320, 568, engine::Color::rgb(255, 255, 255));
        under->setAnchor(0, 0);
        // Claiming the beginning brings the later phases here too, so the count goes up once per
        // phase and not once per touch.
        under->addTouchListener([this](const engine::TouchEvent&) {
            ++touchesBeneath;
            return engine::TouchResult::Claim;
        });
        h->runtime().stage().layer(engine::Layer::Screens).insert(under);
    }
    // Centres the button on (160, 300) and installs a handler that records its id. A test that
    // needs its own release handler must set it after this call, or it is replaced.
    void place(const std::shared_ptr<PushButton>& button)
    {
        button->setPosition(160, 300);
        button->setOnRelease([this](PushButton& b) { released.push_back(b.id()); });
        h->runtime().stage().layer(engine::Layer::Screens).insert(button);
    }
    // Sends the cancellation straight to the runtime for pointer 0, as the system would when it
    // takes a touch away.
    void cancel(double x, double y) { h->runtime().handlePointer({ TouchPhase::Cancelled, 0, { x, y } }); }

    std::unique_ptr<engine::Harness> h;
    std::vector<std::string> released;
    int touchesBeneath { 0 };
};

TEST_F(PushButtonTest, ShapeButtonFollowsTheTouchThatBeganOnIt)
{
    engine::ShapeButtonStyle style;
    style.label = "Next";
    style.look = engine::ButtonLook::Embossed;
    style.labelColor = engine::Color::rgb(0, 0, 255);
    style.pressedLabelColor = engine::Color::rgb(255, 0, 0);
    auto button = PushButton::create(h->runtime().display(), "N", style);
    place(button);
    // The style sets no width, so this is the default of 100, and centred on 160 the left edge
    // falls at 160 - 50 = 110.
    EXPECT_EQ(button->hitBounds().width, 100);
    EXPECT_EQ(button->hitBounds().x, 110);

    // Each gesture: where it goes, and whether it ends in a release. On = (160, 300), off = (160, 400).
    struct Gesture {
        // The x stays at 160 throughout, so a step needs only its y. pressedAfter is read by step
        // index and must have one entry for each step.
        const char* what;
        std::vector<std::pair<TouchPhase, double>> steps;  // Phase and y.
        std::vector<bool> pressedAfter;
        bool releases;
    };
    const std::vector<Gesture> gestures = {
        { "press and release", { { TouchPhase::Began, 300 }, { TouchPhase::Ended, 305 } }, { true, false }, true },
        { "drag off and lift", { { TouchPhase::Began, 300 }, { TouchPhase::Moved, 400 }, { TouchPhase::Ended, 400 } },
          { true, false, false }, false },
        { "drag off and back",
          { { TouchPhase::Began, 300 }, { TouchPhase::Moved, 400 }, { TouchPhase::Moved, 310 }, { TouchPhase::Ended, 310 } },
          { true, false, true, false }, true },
        { "cancelled on it", { { TouchPhase::Began, 300 }, { TouchPhase::Cancelled, 300 } }, { true, false }, false },
        { "begins elsewhere", { { TouchPhase::Began, 400 }, { TouchPhase::Moved, 300 }, { TouchPhase::Ended, 300 } },
          { false, false, false }, false },
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        released.clear();
        // The pressed state is checked after each step, because dragging off and back must clear
        // it and set it again before the lift.
        for (std::size_t i = 0; i < g.steps.size(); ++i) {
            h->runtime().handlePointer({ g.steps[i].first, 0, { 160, g.steps[i].second } });
            EXPECT_EQ(button->isPressed(), g.pressedAfter[i]) << "after step " << i;
        }
        EXPECT_EQ(released, g.releases ? std::vector<std::string> { "N" } : std::vector<std::string> {});
    }
    // The gesture that begins at y = 400 has three phases, and all go to the rect that claimed the
    // first, even the two at y = 300 over the button. The other gestures add nothing, including
    // those that leave the button.
    EXPECT_EQ(touchesBeneath, 3) << "only the touch that began off the button reaches what lies beneath";
}

TEST_F(PushButtonTest, ShapeButtonShowsItsPressedLook)
{
    engine::ShapeButtonStyle style;
    style.label = "Exit";
    style.fill = engine::Color::rgb(240, 240, 240);
    style.pressedFill = engine::Color::rgb(200, 200, 200);
    style.labelColor = engine::Color::rgb(0, 0, 255);
    style.pressedLabelColor = engine::Color::rgb(255, 0, 0);
    auto button = PushButton::create(h->runtime().display(), "E", style);
    place(button);
    // Reads the colour from what the stage shows at the moment of the call, not from the button's
    // own state. If no shown text says "Exit", the default colour comes back. The kind is tested
    // before the cast to Text, which is valid only for that kind.
    auto labelColour = [&] {
        engine::Color found {};
        h->runtime().stage().forEachShown([&](const engine::DisplayObject& o, engine::Layer, double) {
            if (o.kind() == engine::Kind::Text && static_cast<const engine::Text&>(o).text() == "Exit")
                found = static_cast<const engine::Text&>(o).style().color;
        });
        return found;
    };
    EXPECT_EQ(labelColour(), style.labelColor);
    h->down(160, 300);
    EXPECT_EQ(labelColour(), style.pressedLabelColor);
    h->move(160, 400);
    EXPECT_EQ(labelColour(), style.labelColor);
    h->move(160, 300);
    EXPECT_EQ(labelColour(), style.pressedLabelColor);
    h->up(160, 300);
    EXPECT_EQ(labelColour(), style.labelColor);
    EXPECT_EQ(released, std::vector<std::string> { "E" });
}

TEST_F(PushButtonTest, ImageButtonSwapsItsPicturesAndReportsOnlyARelease)
{
    // At 220 x 50 around (160, 300) the button covers x from 50 to 270 and y from 275 to 325. So
    // 250 and the later tap at (100, 310) are on it, and 290 is off it.
    engine::ImageButtonStyle style { "button/btn_exec.png", "button/btn_exec_ovr.png", 220, 50 };
    auto button = PushButton::create(h->runtime().display(), "exec", style);
    place(button);
    // Both pictures are looked up at each stage, since leaving the old one shown under the new
    // would pass a check of the new one alone.
    EXPECT_TRUE(h->findImage("button/btn_exec.png").has_value());
    EXPECT_FALSE(h->findImage("button/btn_exec_ovr.png").has_value());

    h->down(250, 300);  // Near its right end.
    EXPECT_TRUE(h->findImage("button/btn_exec_ovr.png").has_value());
    EXPECT_FALSE(h->findImage("button/btn_exec.png").has_value());
    h->move(290, 300);  // Off its right end.
    EXPECT_TRUE(h->findImage("button/btn_exec.png").has_value());
    EXPECT_FALSE(h->findImage("button/btn_exec_ovr.png").has_value());
    h->up(290, 300);
    EXPECT_TRUE(released.empty());

    // A cancelled touch must restore the normal picture and clear the pressed state, yet report
    // nothing, even though it ends on the button.
    h->down(160, 300);
    cancel(160, 300);
    EXPECT_TRUE(released.empty());
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(h->findImage("button/btn_exec.png").has_value());

    h->tap(100, 310);
    EXPECT_EQ(released, std::vector<std::string> { "exec" });
    // Even the move and lift at (290, 300), outside the button but over the rect, stayed with the
    // button that claimed the touch.
    EXPECT_EQ(touchesBeneath, 0);
}

TEST_F(PushButtonTest, TheReleaseRuleDecidesWhichEndsOfATouchRelease)
{
    // On = (160, 300), off = (160, 400).
    struct Ending {
        const char* what;
        std::vector<std::pair<TouchPhase, double>> steps;  // Phase and y.
        bool releasesInside;
        // The two columns differ for a touch lifted away and for a cancelled one. A touch that
        // began elsewhere releases under neither rule.
        bool releasesOnAnyEnd;
    };
    const std::vector<Ending> endings = {
        { "lifted on it", { { TouchPhase::Began, 300 }, { TouchPhase::Ended, 300 } }, true, true },
        { "lifted away", { { TouchPhase::Began, 300 }, { TouchPhase::Moved, 400 }, { TouchPhase::Ended, 400 } }, false,
          true },
        { "cancelled", { { TouchPhase::Began, 300 }, { TouchPhase::Cancelled, 300 } }, false, true },
        { "began elsewhere", { { TouchPhase::Began, 400 }, { TouchPhase::Moved, 300 }, { TouchPhase::Ended, 300 } },
          false, false },
    };
    // Each rule gets a fresh button, with the same endings run on it one after another, so a state
    // left over from one ending would show in the next.
    for (const engine::ReleaseRule rule : { engine::ReleaseRule::Inside, engine::ReleaseRule::AnyEnd }) {
        engine::ShapeButtonStyle style;
        style.label = "Okay";
        auto button = PushButton::create(h->runtime().display(), "okay", style);
        button->setReleaseRule(rule);
        place(button);
        for (const Ending& e : endings) {
            SCOPED_TRACE(std::string(e.what) + (rule == engine::ReleaseRule::Inside ? ", inside" : ", any end"));
            released.clear();
            for (const auto& [phase, y] : e.steps)
                h->runtime().handlePointer({ phase, 0, { 160, y } });
            const bool expected = rule == engine::ReleaseRule::Inside ? e.releasesInside : e.releasesOnAnyEnd;
            EXPECT_EQ(released.size(), expected ? 1u : 0u);
            // Whatever the rule and however the touch ended, the button must not stay pressed.
            EXPECT_FALSE(button->isPressed());
        }
        // Taken off the stage so that the next rule's button is the only one at that spot.
        button->removeSelf();
    }
}

TEST_F(PushButtonTest, AReleaseHandlerMayRemoveAndDropItsButton)
{
    engine::ShapeButtonStyle style;
    style.label = "Close";
    auto button = PushButton::create(h->runtime().display(), "close", style);
    place(button);
    std::weak_ptr<PushButton> watch = button;
    // Replaces the handler set by place. It captures only the list: capturing the shared pointer
    // would make the button hold itself through its own handler, and it would never expire.
    button->setOnRelease([&released = released](PushButton& b) {
        released.push_back(b.id());
        b.removeSelf();
    });
    // From here the stage is what keeps the button alive, so removeSelf inside the handler gives
    // up that hold while the button's own code is still running.
    button.reset();
    h->tap(160, 300);
    EXPECT_EQ(released, std::vector<std::string> { "close" });
    EXPECT_TRUE(watch.expired()) << "nothing else holds it once it is off the stage";
    h->tap(160, 300);
    // The first tap adds nothing, as the button took it. The second lands on the same point, now
    // bare, and adds its beginning and its end.
    EXPECT_EQ(touchesBeneath, 2) << "and what lies beneath has the touches back: the press and the lift";
}

TEST_F(PushButtonTest, AnIconAndItsLabelSitSideBySideCentredTogether)
{
    engine::ShapeButtonStyle style;
    style.label = "Okay";
    style.width = 200;
    style.icon = "themes/theme_5/icon_15.png";
    style.iconSize = 20;
    style.iconGap = 6;
    auto button = PushButton::create(h->runtime().display(), "okay", style);
    place(button);
    const auto icon = h->findImage(style.icon);
    const auto label = h->findText("Okay");
    // Both lookups may come back empty, so they are checked before being dereferenced.
    ASSERT_TRUE(icon && label);
    EXPECT_DOUBLE_EQ(icon->width, 20);
    EXPECT_NEAR(label->x - (icon->x + icon->width), 6, 1e-9);
    // The middle of the pair, from the icon's left edge to the label's right, is the button's
    // centre. With a label 40 wide the pair would be 20 + 6 + 40 = 66, running from 127 to 193.
    EXPECT_NEAR((icon->x + label->x + label->width) / 2, 160, 1e-9);
    EXPECT_NEAR(icon->centre().y, 300, 1e-9);
    EXPECT_NEAR(label->centre().y, 300, 1e-9);
}

} // namespace
