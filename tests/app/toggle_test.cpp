// The toggle control: its state rule, its faces, its touch area and its callback, on the headless stage.
#include "app/toggle.h"
#include "engine/display/display.h"
#include "engine/display/image.h"
#include "engine/display/rect.h"
#include "engine/display/text.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using app::FireCallback;
using app::Toggle;
using app::ToggleParams;
using nlohmann::json;

// Builds toggles on a launched headless app and checks which face shows, what takes the touches
// and when the callback runs. Plain tests make a toggle straight from parameters and inspect its
// children. Touch tests go through a rig that puts the toggle above a listening rectangle, sends a
// press, a small move and a release, and records both the states the callback saw and the phases
// that reached the rectangle. Each toggle needs a live app, because its display comes from the
// app's runtime.
const std::string kPicture = "images/yes.png";
const std::string kOtherPicture = "images/no.png";

ToggleParams textFaces()
{
    ToggleParams p;
    p.onText = "ON";
    p.offText = "OFF";
    return p;
}

// Gives both sizes for both faces, so each becomes a sized image and no text is involved. With an
// image as the on face, the toggle itself listens for touches.
ToggleParams imageFaces()
{
    ToggleParams p;
    p.on = kPicture;
    p.onWidth = 60;
    p.onHeight = 40;
    p.off = kOtherPicture;
    p.offWidth = 60;
    p.offHeight = 40;
    return p;
}

// True only when exactly the on face is visible. Both faces shown, or both hidden, gives false.
bool showsOn(const Toggle& t)
{
    return t.onFace()->isVisible() && !t.offFace()->isVisible();
}

// A launched app with a toggle at the middle of the screen over a listener that sees what passes through.
struct ToggleRig {
    explicit ToggleRig(ToggleParams params)
    {
        // Above the menu that start-up opens, which takes no input while it fades in.
        engine::Group& screens = app.runtime().stage().layer(engine::Layer::Dialog);
        // Alpha 0 keeps the rectangle unseen, yet it still receives touches. It shares the
        // toggle's position and is far larger, so a touch on the toggle also lies over it.
        beneath = app.runtime().display().newRect(400, 400, engine::Color::rgb(0, 0, 0, 0));
        beneath->setPosition(x, y);
        beneath->addTouchListener([this](const engine::TouchEvent& e) {
            phasesBeneath.push_back(e.phase);
            return engine::TouchResult::Claim;
        });
        // Goes in before the toggle, which therefore lies above it and gets each touch first.
        screens.insert(beneath);
        // Overwrites any callback the caller put in the parameters. It stores the state as read
        // inside the call, which shows whether the flip came before the callback. It captures
        // this, so the rig must stay where it was built.
        params.callback = [this](Toggle& t) { seen.push_back(t.state()); };
        toggle = Toggle::New(app.runtime().display(), std::move(params));
        toggle->setPosition(x, y);
        screens.insert(toggle);
    }

    // A point inside what takes the toggle's touches.
    engine::Point hitPoint() const
    {
        // A touch area exists only when the on face is a text; otherwise the on face serves as the
        // target. That face may be hidden after a flip, but both faces sit at the toggle's origin,
        // so its centre still hits.
        const engine::Bounds b = toggle->touchArea() ? toggle->touchArea()->contentBounds()
                                                     : toggle->onFace()->contentBounds();
        return b.centre();
    }
    void touch()
    {
        // Taken once, so that the move and the release stay within 3 units of the press even if
        // the flip changes the layout.
        const engine::Point p = hitPoint();
        app.harness().down(p.x, p.y);
        app.harness().move(p.x + 3, p.y + 3);
        app.harness().up(p.x + 3, p.y + 3);
    }

    // Declared first and so destroyed last: the display objects held below are let go while the
    // app still exists.
    testing_support::TestApp app;
    double x { 160 };
    double y { 240 };
    engine::RectPtr beneath;
    std::vector<engine::TouchPhase> phasesBeneath;
    std::vector<bool> seen;
    std::shared_ptr<Toggle> toggle;
};

TEST(Toggle, NoParametersIsRefused)
{
    testing_support::TestApp app;
    // Catches by hand instead of using a throw assertion, because the message text is checked too.
    try {
        Toggle::New(app.runtime().display(), std::nullopt);
        FAIL() << "made a toggle without parameters";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "You must supply parameters to make a new Toggle");
    }
}

TEST(Toggle, OnlyFalseAsBooleanOrTextStartsOrSetsOff)
{
    testing_support::TestApp app;
    struct Case {
        json value;
        bool on;
    };
    // Only the boolean false and the exact lower-case text "false" mean off. Null, zero, empty
    // text, an empty array and other spellings all mean on, so ordinary truthiness would break
    // this rule.
    const Case cases[] = { { nullptr, true },    { false, false },  { "false", false }, { true, true },
                           { 0, true },          { "False", true }, { "FALSE", true },  { "", true },
                           { "off", true },      { 0.0, true },     { json::array(), true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        ToggleParams p = textFaces();
        p.state = c.value;
        auto made = Toggle::New(app.runtime().display(), p);
        EXPECT_EQ(made->state(), c.on);
        EXPECT_EQ(showsOn(*made), c.on);

        // setState follows the same rule, from either state.
        for (const json& from : { json(true), json(false) }) {
            // Starting from both states shows that the value alone decides the result. An
            // implementation that merely flipped would fail from one of them.
            auto t = Toggle::New(app.runtime().display(), textFaces());
            t->setState(from);
            t->setState(c.value);
            EXPECT_EQ(t->state(), c.on);
            EXPECT_EQ(showsOn(*t), c.on);
        }
    }
    auto t = Toggle::New(app.runtime().display(), textFaces());
    t->setState(false);
    // Leaving the argument out turns an off toggle on.
    t->setState();
    EXPECT_TRUE(t->state());
}

TEST(Toggle, EachFaceIsASizedImageElseItsTextElseTheImageAtItsOwnSize)
{
    testing_support::TestApp app;
    // Read from the image itself, so the expected size follows the picture if it is replaced.
    const auto natural = app.runtime().images().naturalSize(kPicture);
    ASSERT_TRUE(natural.has_value());
    struct Case {
        const char* name;
        std::optional<double> width, height;
        std::optional<std::string> text;
        engine::Kind kind;
        double expectWidth, expectHeight;  // Images only.
    };
    // One dimension alone does not count as a size. With a text it gives the text face; without
    // one the picture keeps its natural size, and the given 30 is ignored.
    const Case cases[] = {
        { "both sizes win over the text", 50, 30, "ON", engine::Kind::Image, 50, 30 },
        { "width alone with a text", 50, std::nullopt, "ON", engine::Kind::Text, 0, 0 },
        { "height alone without a text", std::nullopt, 30, std::nullopt, engine::Kind::Image, natural->width,
          natural->height },
        { "text only", std::nullopt, std::nullopt, "ON", engine::Kind::Text, 0, 0 },
    };
    for (const Case& c : cases) {
        // Runs each case on both sides. The opposite side gets a different picture, so mixing up
        // the two faces shows in the file name.
        for (const bool onSide : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (onSide ? " (on)" : " (off)"));
            ToggleParams p;
            (onSide ? p.on : p.off) = kPicture;
            (onSide ? p.onWidth : p.offWidth) = c.width;
            (onSide ? p.onHeight : p.offHeight) = c.height;
            (onSide ? p.onText : p.offText) = c.text;
            (onSide ? p.off : p.on) = kOtherPicture;
            auto t = Toggle::New(app.runtime().display(), p);
            const engine::DisplayPtr& face = onSide ? t->onFace() : t->offFace();
            // Must stop the test on a mismatch, since the casts below rely on the kind.
            ASSERT_EQ(face->kind(), c.kind);
            EXPECT_EQ(face->x(), 0);
            EXPECT_EQ(face->y(), 0);
            if (c.kind == engine::Kind::Image) {
                const auto& image = static_cast<const engine::Image&>(*face);
                EXPECT_EQ(image.file(), kPicture);
                EXPECT_EQ(image.size().width, c.expectWidth);
                EXPECT_EQ(image.size().height, c.expectHeight);
            } else {
                EXPECT_EQ(static_cast<const engine::Text&>(*face).text(), *c.text);
            }
        }
    }
}

TEST(Toggle, TextColoursDefaultToWhiteOffFollowsOnAndChannelsAreClamped)
{
    testing_support::TestApp app;
    const engine::Color white = engine::Color::rgb(255, 255, 255);
    struct Case {
        const char* name;
        std::optional<app::ToggleColor> on, off;
        engine::Color expectOn, expectOff;
    };
    // Each channel is clamped separately to 0 to 255: 300 becomes 255, -5 becomes 0 and 128 stays.
    // The off face takes the clamped colour as well.
    const Case cases[] = {
        { "none given", std::nullopt, std::nullopt, white, white },
        { "off follows on", app::ToggleColor { 10, 20, 30 }, std::nullopt, engine::Color::rgb(10, 20, 30),
          engine::Color::rgb(10, 20, 30) },
        { "each its own", app::ToggleColor { 1, 2, 3 }, app::ToggleColor { 4, 5, 6 }, engine::Color::rgb(1, 2, 3),
          engine::Color::rgb(4, 5, 6) },
        { "clamped", app::ToggleColor { 300, -5, 128 }, std::nullopt, engine::Color::rgb(255, 0, 128),
          engine::Color::rgb(255, 0, 128) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToggleParams p = textFaces();
        p.textColorOn = c.on;
        p.textColorOff = c.off;
        auto t = Toggle::New(app.runtime().display(), p);
        EXPECT_EQ(static_cast<const engine::Text&>(*t->onFace()).style().color, c.expectOn);
        EXPECT_EQ(static_cast<const engine::Text&>(*t->offFace()).style().color, c.expectOff);
    }

    // A text off face beside an image on face, no colours given.
    ToggleParams p;
    p.on = kPicture;
    p.offText = "OFF";
    auto t = Toggle::New(app.runtime().display(), p);
    // An image on face has no text colour to pass on, so the off text falls back to the default.
    EXPECT_EQ(static_cast<const engine::Text&>(*t->offFace()).style().color, white);
}

TEST(Toggle, ATextOnFaceGetsATouchAreaMadeFromBothFaces)
{
    testing_support::TestApp app;
    ToggleParams p;
    p.onText = "ON";
    p.textSize = 30;
    p.off = kPicture;
    p.offWidth = 80;
    p.offHeight = 20;
    auto t = Toggle::New(app.runtime().display(), p);

    ASSERT_EQ(t->numChildren(), 3u);
    // The order of the children is fixed: on face, off face, then the touch area above them both.
    EXPECT_EQ(t->child(0), t->onFace());
    EXPECT_EQ(t->child(1), t->offFace());
    ASSERT_TRUE(t->touchArea());
    EXPECT_EQ(t->child(2), t->touchArea());
    // Only one of the two may listen, or a single touch could flip the toggle twice.
    EXPECT_FALSE(t->hasTouchListeners());
    EXPECT_TRUE(t->touchArea()->hasTouchListeners());

    const engine::Bounds on = t->onFace()->localBounds();
    // The offset checked at the end is worked out from the on face's height, which holds only
    // while that face is the taller one.
    ASSERT_GT(on.height, 20) << "the text is to be the taller face";
    ASSERT_EQ(t->touchArea()->numChildren(), 2u);
    // Each rectangle is 1.25 times as wide and 0.6 times as high as its face: the 80 by 20 image
    // gives 100 by 12.
    const engine::Size expected[] = { { 1.25 * on.width, 0.6 * on.height }, { 1.25 * 80, 0.6 * 20 } };
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& rect = static_cast<const engine::Rect&>(*t->touchArea()->child(i));
        EXPECT_DOUBLE_EQ(rect.size().width, expected[i].width);
        EXPECT_DOUBLE_EQ(rect.size().height, expected[i].height);
        EXPECT_EQ(rect.fill().a, 0);
        EXPECT_EQ(rect.x(), 0);
        EXPECT_EQ(rect.y(), 0);
    }
    // The area moves down by a fifth of the taller rectangle's height. A text 30 high would give a
    // rectangle of 18 and an offset of 3.6.
    EXPECT_DOUBLE_EQ(t->touchArea()->y(), 0.2 * 0.6 * on.height);

    // An image on face: the whole toggle takes the touches.
    ToggleParams q;
    q.on = kPicture;
    q.offText = "OFF";
    auto whole = Toggle::New(app.runtime().display(), q);
    EXPECT_FALSE(whole->touchArea());
    EXPECT_TRUE(whole->hasTouchListeners());
}

TEST(Toggle, ATouchFlipsOnceCallsBackWithTheNewStateAndPassesThrough)
{
    struct Case {
        const char* name;
        ToggleParams params;
    };
    ToggleParams mixed;
    mixed.on = kPicture;
    mixed.offText = "OFF";
    mixed.textSize = 30;
    const Case cases[] = { { "text faces", textFaces() }, { "image faces", imageFaces() },
                           { "image on, text off", mixed } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app and rig for each case, so the recorded states and phases start empty.
        ToggleRig rig(c.params);
        ASSERT_TRUE(rig.toggle->state());

        rig.touch();
        EXPECT_FALSE(rig.toggle->state());
        EXPECT_FALSE(showsOn(*rig.toggle));
        EXPECT_EQ(rig.seen, std::vector<bool> { false });
        // The toggle acts on the touch without claiming it, so all three phases still arrive
        // below.
        EXPECT_EQ(rig.phasesBeneath, (std::vector<engine::TouchPhase> { engine::TouchPhase::Began,
                                                                          engine::TouchPhase::Moved,
                                                                          engine::TouchPhase::Ended }));

        rig.touch();
        EXPECT_TRUE(rig.toggle->state());
        EXPECT_TRUE(showsOn(*rig.toggle));
        EXPECT_EQ(rig.seen, (std::vector<bool> { false, true }));
    }
}

TEST(Toggle, SetStateCallsBackOnlyWhenAskedAndThenAlways)
{
    ToggleRig rig(textFaces());
    rig.toggle->setState(false);
    rig.toggle->setState(true);
    EXPECT_TRUE(rig.seen.empty());

    // The toggle is already on, so this call changes nothing, yet the callback runs because it was
    // asked for.
    rig.toggle->setState(true, FireCallback::Yes);
    rig.toggle->setState("false", FireCallback::Yes);
    EXPECT_EQ(rig.seen, (std::vector<bool> { true, false }));

    // The callback is read from the parameters each time it is due.
    int replaced = 0;
    rig.toggle->params().callback = [&](Toggle&) { ++replaced; };
    rig.touch();
    EXPECT_EQ(replaced, 1);
    // Still the two earlier entries: the new callback replaced the rig's own instead of joining
    // it.
    EXPECT_EQ(rig.seen.size(), 2u);

    rig.toggle->params().callback = nullptr;
    // With no callback set, asking for one must be harmless and the state must still change.
    rig.toggle->setState(false, FireCallback::Yes);
    EXPECT_FALSE(rig.toggle->state());
}

} // namespace
