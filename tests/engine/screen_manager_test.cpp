// The screen manager: the order and timing of a switch on the manual clock, kept and discarded views,
// screens made once, input closed during a fade, and switches refused while one runs.
#include "engine/screens/screen_manager.h"

#include "engine/display/rect.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/widgets/push_button.h"
#include "tests/support/bare_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Harness;
using engine::Layer;
using engine::LeftViews;
using engine::ScreenManager;
using Log = std::vector<std::string>;

// Logs every moment as "name:moment" and puts a full-screen rect that counts taps into its view.
class LoggingScreen final : public engine::Screen {
public:
    // Holds references only, so the harness and the log must outlive the screen. ScreenManagerTest
    // owns both.
    LoggingScreen(Harness& h, std::string name, Log& log) : m_h(h), m_name(std::move(name)), m_log(log)
    {
        m_log.push_back(m_name + ":made");
    }
    // Runs once for each view that is built, so under LeftViews::Discard it runs again on a later
    // visit and label then points to the new text. The rect is anchored at its corner and is as
    // large as the 320 by 568 stage, so a tap anywhere on the view can reach it.
    void create(engine::Group& view) override
    {
        m_log.push_back(m_name + ":create");
        auto back = m_h.runtime().display().newRect(320, 568, engine::Color::rgb(200, 200, 200));
        back->setAnchor(0, 0);
        // The comma expression counts the tap first and then returns true. The listener captures
        // this, so the screen object has to live as long as its view.
        back->addTapListener([this](const engine::TapEvent&) { return ++taps, true; });
        view.insert(back);
        label = m_h.runtime().display().newText(m_name, engine::kSystemFont, 20);
        label->setPosition(160, 100);
        view.insert(label);
    }
    void willShow() override { m_log.push_back(m_name + ":willShow"); }
    void didShow() override { m_log.push_back(m_name + ":didShow"); }
    void willHide() override { m_log.push_back(m_name + ":willHide"); }
    void didHide() override { m_log.push_back(m_name + ":didHide"); }
    void viewDestroyed() override { m_log.push_back(m_name + ":viewDestroyed"); }

    int taps { 0 };
    engine::TextPtr label;  // Kept outside the view, as screens keep handles to what they built.

private:
    Harness& m_h;
    std::string m_name;
    Log& m_log;
};

// Registers three factories and lets the tests drive the switches by hand. A factory runs at the
// first gotoScreen for its name, not at registration, which is why ":made" opens the log of a
// first visit. The made counters stand apart from the log, so they still hold totals after take()
// has emptied it.
class ScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = testing_support::bareHarness("iphone-640x1136", { 320, 568 }, engine::Surface::Null);
        for (const char* name : { "scr_a", "scr_b", "scr_c" })
            screens().registerScreen(name, [this, name] {
                // The entry in made appears only when the factory runs, so a missing key means the
                // screen was never built.
                ++made[name];
                return std::make_unique<LoggingScreen>(*h, name, log);
            });
    }
    ScreenManager& screens() { return h->runtime().screens(); }
    // The cast holds because every factory here makes a LoggingScreen. The result of find is
    // dereferenced unchecked, so call this only for a screen that has already been visited.
    LoggingScreen& screen(const std::string& name) { return *static_cast<LoggingScreen*>(screens().find(name)); }
    Log take()
    {
        Log out;
        // Swapping with an empty list hands over the entries and clears the log in one step, so
        // each check sees only what was logged since the last take().
        out.swap(log);
        return out;
    }
    // Shows scr_a fully and forgets what that logged.
    void showA()
    {
        ASSERT_TRUE(screens().gotoScreen("scr_a"));
        // A switch lasts 400 ms, so this is just enough to reach didShow.
        h->advance(400);
        take();
    }

    std::unique_ptr<Harness> h;
    Log log;
    std::map<std::string, int> made;
};

TEST_F(ScreenManagerTest, FirstSwitchIsAFadeInThenDidShowAt400)
{
    ASSERT_TRUE(screens().gotoScreen("scr_a"));
    // All three moments come within gotoScreen, before the clock moves. No screen is being left,
    // so there is no willHide.
    EXPECT_EQ(take(), (Log { "scr_a:made", "scr_a:create", "scr_a:willShow" }));
    engine::Group* view = screens().viewOf("scr_a");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &h->runtime().stage().layer(Layer::Screens));
    EXPECT_DOUBLE_EQ(view->alpha(), 0);
    h->advance(200);
    // Half of the 400 ms fade has passed, so alpha is 200 / 400 = 0.5.
    EXPECT_NEAR(view->alpha(), 0.5, 0.01);
    // 200 + 199 = 399 ms, one short of the end: didShow must not have come yet, and the next
    // single millisecond must bring it.
    h->advance(199);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(screens().isSwitching());
    h->advance(1);
    EXPECT_EQ(take(), (Log { "scr_a:didShow" }));
    EXPECT_DOUBLE_EQ(view->alpha(), 1);
    EXPECT_FALSE(screens().isSwitching());
    EXPECT_EQ(screens().currentName(), "scr_a");
}

TEST_F(ScreenManagerTest, SwitchCrossFadesAndKeepsTheLeftViewByDefault)
{
    showA();
    engine::Group* viewA = screens().viewOf("scr_a");
    ASSERT_TRUE(screens().gotoScreen("scr_b"));
    // The arriving screen is built and told willShow before the leaving one hears willHide.
    EXPECT_EQ(take(), (Log { "scr_b:made", "scr_b:create", "scr_b:willShow", "scr_a:willHide" }));
    engine::Group* viewB = screens().viewOf("scr_b");
    const engine::Group& layer = h->runtime().stage().layer(Layer::Screens);
    ASSERT_EQ(layer.numChildren(), 2u);
    EXPECT_EQ(layer.child(1).get(), viewB) << "the arriving view is on top";

    h->advance(100);
    // A quarter of the fade is over: the arriving view is at 100 / 400 = 0.25 and the leaving one
    // at 1 - 0.25 = 0.75.
    EXPECT_NEAR(viewA->alpha(), 0.75, 0.01);
    EXPECT_NEAR(viewB->alpha(), 0.25, 0.01);
    h->advance(299);
    EXPECT_TRUE(take().empty());
    h->advance(1);
    // At the end the order turns round: the leaving screen finishes with didHide before the
    // arriving one gets didShow.
    EXPECT_EQ(take(), (Log { "scr_a:didHide", "scr_b:didShow" }));
    EXPECT_EQ(screens().viewOf("scr_a"), viewA) << "kept";
    // A kept view is hidden rather than removed from the layer.
    EXPECT_FALSE(viewA->isVisible());

    // Back to A: its kept view comes back on top, with no new build and no new screen object.
    ASSERT_TRUE(screens().gotoScreen("scr_a"));
    EXPECT_EQ(take(), (Log { "scr_a:willShow", "scr_b:willHide" }));
    EXPECT_TRUE(viewA->isVisible());
    // During the first switch this view was child 0, so coming back has to move it above scr_b's
    // view.
    EXPECT_EQ(layer.child(1).get(), viewA);
    h->advance(400);
    EXPECT_EQ(take(), (Log { "scr_b:didHide", "scr_a:didShow" }));
    EXPECT_EQ(made["scr_a"], 1);
    EXPECT_EQ(made["scr_b"], 1);
}

TEST_F(ScreenManagerTest, DiscardingBuildsEveryVisitAnewWhileTheScreenLivesOn)
{
    screens().setLeftViews(LeftViews::Discard);
    showA();
    engine::Screen* objectA = screens().find("scr_a");
    // A second handle to the text, so it can still be examined after scr_a's view is gone.
    engine::TextPtr kept = screen("scr_a").label;
    ASSERT_TRUE(screens().gotoScreen("scr_b"));
    h->advance(400);
    // The old view goes after didHide and before the arriving screen's didShow, so nothing of it
    // is left once scr_b is fully shown.
    EXPECT_EQ(take(), (Log { "scr_b:made", "scr_b:create", "scr_b:willShow", "scr_a:willHide", "scr_a:didHide",
                             "scr_a:viewDestroyed", "scr_b:didShow" }));
    EXPECT_EQ(screens().viewOf("scr_a"), nullptr);
    EXPECT_EQ(h->runtime().stage().layer(Layer::Screens).numChildren(), 1u);
    EXPECT_FALSE(h->showsText("scr_a"));

    // What the screen kept of its old view is detached, and safe to touch.
    EXPECT_EQ(kept->parent(), nullptr);
    kept->setText("still here");
    kept->setPosition(1, 2);

    ASSERT_TRUE(screens().gotoScreen("scr_a"));
    h->advance(400);
    // create is logged again but made is not: the view is new, the screen object is the old one.
    EXPECT_EQ(take(), (Log { "scr_a:create", "scr_a:willShow", "scr_b:willHide", "scr_b:didHide",
                             "scr_b:viewDestroyed", "scr_a:didShow" }));
    EXPECT_EQ(screens().find("scr_a"), objectA);
    EXPECT_EQ(made["scr_a"], 1);
    EXPECT_TRUE(h->showsText("scr_a"));
}

TEST_F(ScreenManagerTest, NothingOnTheScreensLayerTakesInputDuringAFade)
{
    showA();
    // Proves that this point reaches the rect when no switch runs. Without it, the unchanged
    // counts below could come from a tap that simply missed.
    h->tap(160, 300);
    EXPECT_EQ(screen("scr_a").taps, 1);

    // A button of the leaving screen is held when the switch starts: it is cancelled, never released.
    auto button = engine::PushButton::create(h->runtime().display(), "N", engine::ShapeButtonStyle {});
    button->setPosition(160, 450);
    int releases = 0;
    button->setOnRelease([&](engine::PushButton&) { ++releases; });
    screens().viewOf("scr_a")->insert(button);
    // Pressed and not let go, so the switch starts in the middle of a press.
    h->down(160, 450);
    ASSERT_TRUE(button->isPressed());

    ASSERT_TRUE(screens().gotoScreen("scr_b"));
    h->advance(200);
    h->up(160, 450);
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(button->isPressed());
    // Tapped at 200 ms and again at 399 ms, so input is shown to be closed in the middle of the
    // fade and up to its last millisecond, for both views.
    h->tap(160, 300);
    h->advance(199);
    h->tap(160, 300);
    EXPECT_EQ(screen("scr_a").taps, 1);
    EXPECT_EQ(screen("scr_b").taps, 0);

    h->advance(1);
    h->tap(160, 300);
    EXPECT_EQ(screen("scr_b").taps, 1) << "the arriving screen takes input once it is shown";
    EXPECT_EQ(screen("scr_a").taps, 1);
}

TEST_F(ScreenManagerTest, RefusedSwitchesChangeNothingAndWriteOneDiagnostic)
{
    showA();
    ASSERT_TRUE(screens().gotoScreen("scr_b"));
    // Drops what the accepted switch logged, so the empty log checked below speaks for the refused
    // calls alone.
    take();
    const engine::Console& console = h->console();
    // One name for each kind of refusal during a switch: an idle screen, the one leaving, the one
    // arriving and an unregistered name.
    for (const char* name : { "scr_c", "scr_a", "scr_b", "scr_nowhere" }) {
        SCOPED_TRACE(name);
        const std::size_t before = console.diagnostics().size();
        EXPECT_FALSE(screens().gotoScreen(name));
        EXPECT_EQ(console.diagnostics().size(), before + 1);
    }
    EXPECT_TRUE(log.empty());
    // Uses count because made["scr_c"] would itself create the entry.
    EXPECT_EQ(made.count("scr_c"), 0u);
    h->advance(400);
    EXPECT_EQ(take(), (Log { "scr_a:didHide", "scr_b:didShow" }));
    EXPECT_EQ(screens().currentName(), "scr_b");

    // Once shown, the screen itself and unknown names are still refused; another screen is not.
    for (const char* name : { "scr_b", "scr_nowhere" }) {
        const std::size_t before = console.diagnostics().size();
        EXPECT_FALSE(screens().gotoScreen(name));
        EXPECT_EQ(console.diagnostics().size(), before + 1);
    }
    // scr_c was refused during the fade and is accepted now, so it was the running switch that
    // stood in its way.
    EXPECT_TRUE(screens().gotoScreen("scr_c"));
}

} // namespace
