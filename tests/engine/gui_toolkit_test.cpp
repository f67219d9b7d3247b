// The dialog window: its layout at both scales, its modal layer, its button, its refusals, the theme format,
// and one look at the pixels it draws.
#include "engine/gui/gui_toolkit.h"

#include "engine/host/runtime.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "tests/support/bare_harness.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using engine::Bounds;
using engine::DisplayObject;
using engine::Group;
using engine::GuiToolkit;
using engine::Harness;
using engine::Layer;

constexpr const char* kName = "WIN_ALERT1";

// The dialog most tests open. Only the message and the scale vary; the name is fixed, so a second
// one cannot open until the first is closed.
engine::WindowSpec alert(const std::string& message, double scale = 1)
{
    engine::WindowSpec options;
    options.name = kName;
    options.modal = engine::Modality::Modal;
    options.theme = "theme_5";
    // A share of the content's width, not of the screen in pixels: 65% of 320 units is 208.
    options.width = "65%";
    options.scale = scale;
    options.titleIcon = 14;
    options.title = "Numbrook Practice";
    options.message = message;
    options.buttons = { { 15, "Okay" } };
    return options;
}

// Searches depth first and returns the first part with that id, or null. The pointer belongs to
// the window's tree and is good only while the window is open.
const DisplayObject* part(const Group& group, const std::string& id)
{
    for (const auto& c : group.children()) {
        if (c->id() == id)
            return c.get();
        if (c->kind() == engine::Kind::Group)
            if (const DisplayObject* found = part(static_cast<const Group&>(*c), id))
                return found;
    }
    return nullptr;
}

// Returns a reference, so a closed window or an unknown id has to throw; GoogleTest reports the
// exception as a failure that names the part.
const DisplayObject& must(const Group* group, const std::string& id)
{
    const DisplayObject* found = group ? part(*group, id) : nullptr;
    if (!found)
        throw std::runtime_error("no part " + id);
    return *found;
}

// Gives the lines as laid out, after wrapping. One line can consist of several runs, which are
// joined again here so that tests can compare plain strings.
std::vector<std::string> lines(const engine::Text& text)
{
    std::vector<std::string> out;
    for (const auto& line : text.layout().lines) {
        std::string s;
        for (const auto& run : line.runs)
            s += run.utf8;
        out.push_back(s);
    }
    return out;
}

double bottom(const Bounds& b) { return b.y + b.height; }
double right(const Bounds& b) { return b.x + b.width; }

class GuiToolkitTest : public ::testing::Test {
protected:
    // Called by each test and not from SetUp, because the device and content size differ. It must
    // come first: the harness is null until then, and the other helpers use it.
    void launch(const std::string& device, engine::Size content)
    {
        h = testing_support::bareHarness(device, content);
        ASSERT_TRUE(gui().loadTheme("theme_5", "themes/theme_5/"));
        // The screen behind the dialog, listening for anything that gets through.
        auto screen = h->runtime().display().newRect(content.width, content.height, engine::Color::rgb(255, 255, 255));
        // With the anchor at its top left corner the rectangle covers the content area from 0,0.
        // The bands outside the content area are not covered by it.
        screen->setAnchor(0, 0);
        // Claims each touch that reaches it, so a count above zero means that something got past
        // the dialog.
        screen->addTouchListener([this](const engine::TouchEvent&) {
            ++screenTouches;
            return engine::TouchResult::Claim;
        });
        // The comma expression counts the tap and then returns true.
        screen->addTapListener([this](const engine::TapEvent&) { return ++screenTaps, true; });
        h->runtime().stage().layer(Layer::Screens).insert(screen);
        // White here as well as on the rectangle, so a pixel that is darker in a screenshot owes
        // it to the dialog.
        h->runtime().stage().setBackground(engine::Color::rgb(255, 255, 255));
    }
    GuiToolkit& gui() { return h->runtime().gui(); }
    // Null when no window of that name is open, which the tests use as a check in its own right.
    Group* window() { return gui().window(kName); }
    Bounds bounds(const std::string& id) { return must(window(), id).contentBounds(); }
    Group& dialogLayer() { return h->runtime().stage().layer(Layer::Dialog); }
    std::size_t consoleLines() const { return h->console().lines().size(); }

    std::unique_ptr<Harness> h;
    // GoogleTest makes a new fixture object for each test, so the counts start at zero without
    // being reset.
    int screenTouches { 0 };
    int screenTaps { 0 };
};

struct LayoutCase {
    const char* device;
    engine::Size content;
    double scale;
};

// Joins the helpers of the fixture with the parameter, so the one layout test runs for each device
// listed below.
class DialogLayoutTest : public GuiToolkitTest, public ::testing::WithParamInterface<LayoutCase> {};

// The frame takes its width from the content and is not scaled, while margins, bar, icon, fonts
// and button are. For 360 units at 0.7 the frame is 234 wide, the margin 5.6 and the bar 234 -
// 11.2 = 222.8.
TEST_P(DialogLayoutTest, SixtyFivePercentWideContentsAtScaleCentredAndFitted)
{
    const LayoutCase c = GetParam();
    launch(c.device, c.content);
    const double s = c.scale;
    const engine::ThemeMetrics& m = gui().theme("theme_5")->metrics();
    // The message has a space at each end of its first line and an empty second line, to fix what
    // the layout keeps of them.
    ASSERT_TRUE(gui().showWindow(alert(" Exercise Complete！ \n\nCorrect：3", s)));

    const Bounds frame = bounds("frame");
    // The part of the content's plane that the screen shows, bands included, so the window is
    // centred on the whole screen.
    const Bounds screen = h->runtime().content().visibleBounds();
    EXPECT_NEAR(frame.width, 0.65 * c.content.width, 1e-9);
    EXPECT_NEAR(frame.centre().x, screen.centre().x, 1e-9);
    EXPECT_NEAR(frame.centre().y, screen.centre().y, 1e-9);

    const Bounds bar = bounds("titleBar");
    EXPECT_NEAR(bar.x - frame.x, 8 * s, 1e-9);
    EXPECT_NEAR(bar.y - frame.y, 8 * s, 1e-9);
    EXPECT_NEAR(bar.width, frame.width - 16 * s, 1e-9);
    EXPECT_NEAR(bar.height, m.titleBarHeight * s, 1e-9);

    const auto& icon = static_cast<const engine::Image&>(must(window(), "titleIcon"));
    EXPECT_EQ(icon.file(), "themes/theme_5/icon_14.png");
    const Bounds iconBox = icon.contentBounds();
    EXPECT_NEAR(iconBox.width, m.iconSize * s, 1e-9);
    EXPECT_LT(iconBox.x - bar.x, 8 * s) << "at the bar's left end";
    EXPECT_NEAR(iconBox.centre().y, bar.centre().y, 1e-9);

    const auto& title = static_cast<const engine::Text&>(must(window(), "title"));
    EXPECT_EQ(title.text(), "Numbrook Practice");
    EXPECT_EQ(title.layout().lines.size(), 1u);
    EXPECT_NEAR(title.style().size, m.titleSize * s, 1e-9);
    EXPECT_NEAR(title.contentBounds().centre().x, frame.centre().x, 1e-9);
    EXPECT_GT(title.contentBounds().x, right(iconBox)) << "the title clears the icon";

    const auto& message = static_cast<const engine::Text&>(must(window(), "message"));
    const Bounds text = message.contentBounds();
    EXPECT_NEAR(text.y - bottom(bar), 8 * s, 1e-9);
    // The message's box spans the full inner width whatever its text; the centring comes from the
    // alignment checked below, not from the box.
    EXPECT_NEAR(text.width, frame.width - 16 * s, 1e-9);
    EXPECT_NEAR(message.style().size, m.messageSize * s, 1e-9);
    EXPECT_EQ(message.style().align, engine::TextAlign::Center);
    // The leading space stays, the one before the line break is dropped, and the empty line keeps
    // its place.
    EXPECT_EQ(lines(message), (std::vector<std::string> { " Exercise Complete！", "", "Correct：3" }));

    const Bounds button = bounds("button1");
    EXPECT_NEAR(button.y - bottom(text), 10 * s, 1e-9);
    EXPECT_NEAR(button.x, bar.x, 1e-9);
    EXPECT_NEAR(button.width, bar.width, 1e-9);
    EXPECT_NEAR(button.height, m.buttonHeight * s, 1e-9);
    // The frame has no height of its own in the request. Margin, bar, message, gap, button and
    // margin add up to it, so a change to one of them moves this edge.
    EXPECT_NEAR(bottom(frame) - bottom(button), 8 * s, 1e-9) << "the height fits the contents";

    // Icon 15 and "Okay" side by side, centred together on the button.
    const auto okay = h->findText("Okay");
    const auto tick = h->findImage("themes/theme_5/icon_15.png");
    // Both are optional results; stopping here keeps the lines below from reading an empty one.
    ASSERT_TRUE(okay && tick);
    EXPECT_LT(right(*tick), okay->x);
    // The middle of the pair, from the icon's left edge to the label's right edge, is compared
    // with the button's, to within half a unit.
    EXPECT_NEAR((tick->x + right(*okay)) / 2, button.centre().x, 0.5);
    EXPECT_NEAR(tick->centre().y, button.centre().y, 1e-9);

    const Bounds shadow = bounds("shadow");
    EXPECT_GT(shadow.y, frame.y);
    // Same width but lower than the frame, so it shows beneath the bottom edge; the pixel test
    // looks for it there.
    EXPECT_EQ(shadow.width, frame.width);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, DialogLayoutTest,
                         ::testing::Values(LayoutCase { "iphone-640x1136", { 320, 568 }, 1 },
                                           LayoutCase { "ipad-768x1024", { 360, 480 }, 0.7 },
                                           LayoutCase { "android-800x1280", { 320, 512 }, 0.7 }),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "ipad-768x1024" becomes "ipad_768x1024".
                             std::string name = info.param.device;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST_F(GuiToolkitTest, LongLinesWrapBetweenWordsWithinTheWindow)
{
    launch("iphone-640x1136", { 320, 568 });
    const std::string words = "Count the red apples in the big basket and then count the green pears";
    ASSERT_TRUE(gui().showWindow(alert(words)));
    const auto& message = static_cast<const engine::Text&>(must(window(), "message"));
    const std::vector<std::string> shown = lines(message);
    ASSERT_GT(shown.size(), 1u);
    std::string joined;
    for (const auto& line : shown) {
        EXPECT_EQ(line.front() == ' ' || line.back() == ' ', false) << "'" << line << "'";
        // Puts back the one space that each wrap removed. Equality with the original then proves
        // that no word was split, lost or repeated.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, words) << "no word is split";
    const double inner = bounds("frame").width - 16;
    // Line widths are in pixels, so they are divided by the layout's own density before being held
    // against the 208 - 16 = 192 units inside the margins.
    for (const auto& line : message.layout().lines)
        EXPECT_LE(line.width / message.layout().pixelsPerUnit, inner);

    // The window grew to fit: the button still sits 10 below the message and 8 above the frame's edge.
    EXPECT_NEAR(bounds("button1").y - bottom(message.contentBounds()), 10, 1e-9);
    EXPECT_NEAR(bottom(bounds("frame")) - bottom(bounds("button1")), 8, 1e-9);
}

TEST_F(GuiToolkitTest, ModalLayerCoversTheScreenBandsIncludedAndTakesTouchesWhileFading)
{
    // A content area shorter than the screen, so that there are bands above and below it.
    launch("iphone-640x1136", { 320, 480 });
    // At 2 pixels per unit the screen is 568 units high and the content 480, which leaves a band
    // of 44 above and below, so the top lies at -44.
    const Bounds screen = h->runtime().content().visibleBounds();
    ASSERT_LT(screen.y, -40);
    ASSERT_TRUE(gui().showWindow(alert("Well done!")));

    engine::Rect* modal = gui().modalLayer(kName);
    ASSERT_NE(modal, nullptr);
    const Bounds covered = modal->contentBounds();
    EXPECT_NEAR(covered.x, screen.x, 1e-9);
    EXPECT_NEAR(covered.y, screen.y, 1e-9);
    EXPECT_NEAR(covered.width, screen.width, 1e-9);
    EXPECT_NEAR(covered.height, screen.height, 1e-9);
    EXPECT_EQ(modal->fill(), engine::Color::rgb(0, 0, 0));
    ASSERT_EQ(dialogLayer().numChildren(), 2u);
    // The order of children is the order of drawing, later ones on top, so the layer dims the
    // screen and not the window.
    EXPECT_EQ(dialogLayer().child(0).get(), modal) << "directly beneath the window";
    EXPECT_EQ(dialogLayer().child(1).get(), window());

    // No time has passed, so the layer is still invisible, yet the taps below must already be held
    // back.
    EXPECT_DOUBLE_EQ(modal->alpha(), 0);
    h->tap(160, 40);     // On the content area, away from the window.
    h->tap(160, -20);    // In the band above it.
    // A drag that starts on the dimmed area and ends in the middle of the screen, over the window;
    // it may neither reach the screen nor close the dialog.
    h->down(10, 400);
    h->move(160, 240);
    h->up(160, 240);
    h->advance(375);
    // 375 ms is half of the fade and gives half of its final 0.5. After 750 ms the value is
    // reached, and a further second must not change it.
    EXPECT_NEAR(modal->alpha(), 0.25, 0.01);
    h->tap(300, 470);
    h->advance(375);
    EXPECT_DOUBLE_EQ(modal->alpha(), 0.5);
    h->advance(1000);
    EXPECT_DOUBLE_EQ(modal->alpha(), 0.5);
    h->tap(160, 40);
    // Covers all the input since the window opened: before, during and after the fade.
    EXPECT_EQ(screenTouches, 0);
    EXPECT_EQ(screenTaps, 0);
    EXPECT_TRUE(gui().isOpen(kName));
}

TEST_F(GuiToolkitTest, ATouchThatBeganOnTheButtonClosesWhereverItEnds)
{
    launch("iphone-640x1136", { 320, 568 });
    const engine::ThemeColors& colours = gui().theme("theme_5")->colors();
    struct Ending {
        const char* what;
        engine::TouchPhase phase;
        engine::Point at;  // Relative to the button's centre.
    };
    for (const Ending& end : { Ending { "lifted on it", engine::TouchPhase::Ended, { 0, 0 } },
                               Ending { "lifted far away", engine::TouchPhase::Ended, { 0, -200 } },
                               Ending { "lifted in the band of the window", engine::TouchPhase::Ended, { 0, -40 } },
                               Ending { "cancelled", engine::TouchPhase::Cancelled, { 0, 0 } } }) {
        SCOPED_TRACE(end.what);
        ASSERT_TRUE(gui().showWindow(alert("Try again")));
        const engine::Point c = bounds("button1").centre();
        // Looked up again in each round, since closing the window destroys its parts; the
        // reference is not used after the release below.
        const auto& face = static_cast<const engine::Rect&>(must(window(), "face"));
        h->down(c.x, c.y);
        EXPECT_EQ(face.fill(), colours.buttonPressed);
        // Leaving the button only changes its colour. The press itself is kept, and coming back
        // within its bounds shows it again.
        h->move(c.x, c.y - 200);
        EXPECT_EQ(face.fill(), colours.button) << "normal while the finger is off it";
        h->move(c.x, c.y + 5);
        EXPECT_EQ(face.fill(), colours.buttonPressed);
        h->move(c.x + end.at.x, c.y + end.at.y);
        // Still open while the finger is down, wherever it is: the window closes on the end of the
        // touch and not on a move.
        EXPECT_TRUE(gui().isOpen(kName));
        // Sent straight to the runtime because the phase varies: a cancelled touch has to close
        // the window just as a lifted one does.
        h->runtime().handlePointer({ end.phase, 0, { c.x + end.at.x, c.y + end.at.y } });
        EXPECT_FALSE(gui().isOpen(kName));
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(dialogLayer().numChildren(), 0u) << "the window and its layer are gone at once";
    }
    // A plain tap on the button closes too, and its tap does not fall through to the screen.
    ASSERT_TRUE(gui().showWindow(alert("Tap")));
    const engine::Point c = bounds("button1").centre();
    h->tap(c.x, c.y);
    EXPECT_FALSE(gui().isOpen(kName));
    // The tap that closed the window must be used up by it, although the screen lies free beneath
    // the finger as soon as the window is gone.
    EXPECT_EQ(screenTouches, 0);
    EXPECT_EQ(screenTaps, 0);
    h->tap(c.x, c.y);
    EXPECT_EQ(screenTaps, 1) << "and afterwards the screen has its input back";
}

TEST_F(GuiToolkitTest, TouchesOnTheBodyOrTheDimmedAreaNeverClose)
{
    launch("iphone-640x1136", { 320, 568 });
    ASSERT_TRUE(gui().showWindow(alert("Hello\nthere")));
    h->advance(100);
    for (const char* id : { "titleBar", "title", "message", "titleIcon", "frame" }) {
        SCOPED_TRACE(id);
        // Two units in from the corner. For the frame this falls within its 8 unit margin, on the
        // frame itself and not on a part lying over it.
        const Bounds b = bounds(id);
        h->tap(b.x + 2, b.y + 2);
    }
    // The frame starts at (320 - 208) / 2 = 56 units across, so this tap is on the dimmed area.
    h->tap(5, 5);
    // Begins on the message, then slides onto the button and lifts there.
    const Bounds message = bounds("message");
    const engine::Point button = bounds("button1").centre();
    // Where a touch begins decides: lifting on the button is no press unless it also went down
    // there.
    h->down(message.centre().x, message.centre().y);
    h->move(button.x, button.y);
    h->up(button.x, button.y);
    EXPECT_TRUE(gui().isOpen(kName));
    EXPECT_EQ(dialogLayer().numChildren(), 2u);
    EXPECT_EQ(screenTouches, 0);
    EXPECT_EQ(screenTaps, 0);
}

TEST_F(GuiToolkitTest, RefusalsWriteOneLineAndChangeNothing)
{
    launch("iphone-640x1136", { 320, 568 });
    ASSERT_TRUE(gui().showWindow(alert("First")));
    // Kept to compare addresses later: the same pointer shows that the refused call did not close
    // and rebuild the open window.
    Group* first = window();
    std::size_t before = consoleLines();
    // Same name, different message. The text checks below make sure that the refusal did not write
    // the new message into the old window either.
    EXPECT_FALSE(gui().showWindow(alert("Second")));
    ASSERT_EQ(consoleLines(), before + 1);
    EXPECT_EQ(h->console().lines().back(), "GUI: a window named WIN_ALERT1 is already open");
    EXPECT_EQ(window(), first);
    EXPECT_EQ(dialogLayer().numChildren(), 2u);
    EXPECT_TRUE(h->showsText("First"));
    EXPECT_FALSE(h->showsText("Second"));

    gui().closeWindow(kName);
    h->advance(0);
    engine::WindowSpec other = alert("Elsewhere");
    // This theme has not been loaded. The first window is closed by now, so the name is free and
    // the theme is the only ground for refusal.
    other.theme = "theme_9";
    before = consoleLines();
    EXPECT_FALSE(gui().showWindow(other));
    EXPECT_EQ(consoleLines(), before + 1);
    EXPECT_FALSE(gui().isOpen(kName));
    EXPECT_EQ(dialogLayer().numChildren(), 0u);

    before = consoleLines();
    EXPECT_FALSE(gui().loadTheme("theme_9", "themes/theme_9/"));
    EXPECT_EQ(consoleLines(), before + 1);
    // A failed load leaves nothing registered under the name, so a later window cannot pick up a
    // partial theme.
    EXPECT_EQ(gui().theme("theme_9"), nullptr);

    // After a close, the name is free again and the new message shows.
    ASSERT_TRUE(gui().showWindow(alert("Third")));
    EXPECT_TRUE(h->showsText("Third"));
    EXPECT_FALSE(h->showsText("First"));
    EXPECT_EQ(dialogLayer().numChildren(), 2u);
}

TEST_F(GuiToolkitTest, DrawsADimmedScreenAroundAWhiteWindow)
{
    launch("iphone-640x1136", { 320, 568 });
    ASSERT_TRUE(gui().showWindow(alert("Look at me")));
    const testing_support::TempDir dir;
    const std::string before = dir.path() + "/before.png";
    const std::string after = dir.path() + "/after.png";
    // Taken before any time passes, while the layer's alpha is still 0.
    ASSERT_TRUE(h->shot(before));
    // The whole length of the fade, so the second picture shows the layer at its final 0.5.
    h->advance(750);
    ASSERT_TRUE(h->shot(after));

    const double ppu = h->runtime().content().pixelsPerUnit();
    auto pixel = [&](const std::string& file, engine::Point p) {
        // Scales units to pixels without adding an origin, which is right only because this
        // content fills the screen and has no bands.
        return testing_support::pngPixel(file, static_cast<int>(p.x * ppu), static_cast<int>(p.y * ppu));
    };
    const engine::Point away { 20, 20 };
    const engine::Color white = engine::Color::rgb(255, 255, 255);
    EXPECT_EQ(pixel(before, away), white) << "the layer starts transparent";
    const engine::Color dimmed = pixel(after, away);
    // Half-transparent black over white: 255 x 0.5 = 127.5, with a little room for rounding.
    EXPECT_NEAR(dimmed.r, 128, 3);
    EXPECT_NEAR(dimmed.g, 128, 3);
    EXPECT_NEAR(dimmed.b, 128, 3);

    const Bounds frame = bounds("frame");
    const Bounds message = bounds("message");
    // Five units in from the frame's edge is inside the 8 unit margin, so no text or button can
    // colour this pixel.
    EXPECT_EQ(pixel(after, { frame.x + 5, message.centre().y }), white) << "the window is not dimmed";
    const engine::ThemeColors& colours = gui().theme("theme_5")->colors();
    const Bounds bar = bounds("titleBar");
    // Near the right end of the bar, away from the icon at its left and the centred title, so the
    // pixel is the bar's own colour.
    const engine::Color barPixel = pixel(after, { right(bar) - 4, bar.centre().y });
    EXPECT_NEAR(barPixel.b, colours.titleBar.b, 3);
    EXPECT_NEAR(barPixel.r, colours.titleBar.r, 3);
    const Bounds button = bounds("button1");
    const engine::Color buttonPixel = pixel(after, { button.x + 6, button.centre().y });
    EXPECT_NEAR(buttonPixel.r, colours.button.r, 3);
    EXPECT_NEAR(buttonPixel.b, colours.button.b, 3);
    // Just below the frame, where only the part of the shadow that sticks out lies over the dimmed
    // screen.
    const engine::Color shadowPixel = pixel(after, { frame.centre().x, bottom(frame) + 1.5 });
    EXPECT_LT(shadowPixel.r, dimmed.r) << "the drop shadow is darker than the dimmed screen";
}

// The theme format: a folder with theme.json and its icons; every flaw is a load failure with a reason.
class ThemeFormatTest : public ::testing::Test {
protected:
    // Builds a theme folder holding the shipped icons but no theme.json; load() writes that for
    // each case. The shipped description is kept parsed, as the sound starting point for each
    // flaw.
    void SetUp() override
    {
        std::ifstream in(std::string(NUMBROOK_RESOURCE_DIR) + "/themes/theme_5/theme.json");
        std::stringstream s;
        s << in.rdbuf();
        shipped = nlohmann::json::parse(s.str());
        std::filesystem::create_directories(dir.path() + "/themes/t");
        for (int i = 1; i <= 16; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/icon_%02d.png", i);
            std::filesystem::copy_file(std::string(NUMBROOK_RESOURCE_DIR) + "/themes/theme_5" + name,
                                       dir.path() + "/themes/t" + name);
        }
    }
    // Replaces theme.json with the given description and loads it with new storage and image
    // objects, so nothing is remembered from the load before. The error text is what the theme
    // reports on failure.
    std::optional<engine::Theme> load(const nlohmann::json& description, std::string& error)
    {
        std::ofstream(dir.path() + "/themes/t/theme.json") << description.dump();
        const engine::Storage storage(dir.path(), dir.path());
        const engine::ContentArea content(640, 1136, 320, 568);
        const engine::ImageFiles images(storage, content);
        return engine::Theme::load(storage, images, "themes/t", error);
    }

    testing_support::TempDir dir;
    nlohmann::json shipped;
};

TEST_F(ThemeFormatTest, TheShippedThemeLoadsWithItsNumberedIcons)
{
    std::string error;
    const auto theme = load(shipped, error);
    ASSERT_TRUE(theme) << error;
    EXPECT_EQ(theme->iconCount(), 16u);
    // Icons are numbered from 1, so 14 is the fourteenth in the list; 0 and 17 lie just outside
    // the 16 and give an empty name. The folder is passed without a closing slash here, and the
    // path still has exactly one.
    EXPECT_EQ(theme->iconFile(14), "themes/t/icon_14.png");
    EXPECT_EQ(theme->iconFile(15), "themes/t/icon_15.png");
    EXPECT_EQ(theme->iconFile(0), "");
    EXPECT_EQ(theme->iconFile(17), "");
    EXPECT_EQ(theme->metrics().margin, 8);
    EXPECT_EQ(theme->metrics().buttonGap, 10);
    EXPECT_EQ(theme->colors().frame, engine::Color::rgb(255, 255, 255));
}

TEST_F(ThemeFormatTest, FlawsAreRefusedWithTheirReason)
{
    // apply spoils a sound description in one place, and reason is a piece of the error that must
    // name that place.
    struct Flaw {
        const char* what;
        std::function<void(nlohmann::json&)> apply;
        const char* reason;
    };
    const std::vector<Flaw> flaws = {
        { "a metric missing", [](nlohmann::json& j) { j["metrics"].erase("margin"); }, "metrics.margin" },
        { "a negative metric", [](nlohmann::json& j) { j["metrics"]["buttonHeight"] = -4; }, "metrics.buttonHeight" },
        { "a colour not in #RRGGBB", [](nlohmann::json& j) { j["colors"]["frame"] = "white"; }, "colors.frame" },
        { "a colour with a stray digit", [](nlohmann::json& j) { j["colors"]["button"] = "#FFD43G"; }, "colors.button" },
        { "a font not named", [](nlohmann::json& j) { j["fonts"]["title"] = ""; }, "fonts.title" },
        { "an icon that is not there", [](nlohmann::json& j) { j["icons"].push_back("icon_99.png"); }, "icon_99.png" },
        { "no icon list", [](nlohmann::json& j) { j.erase("icons"); }, "icons" },
        { "a message size no screen could show", [](nlohmann::json& j) { j["metrics"]["messageSize"] = 5000; },
          "metrics.messageSize is 5000, not within 4 to 96" },
        { "a title too small to read", [](nlohmann::json& j) { j["metrics"]["titleSize"] = 0; }, "metrics.titleSize" },
        { "a margin of 1e300", [](nlohmann::json& j) { j["metrics"]["margin"] = 1e300; }, "metrics.margin" },
        { "a frame stroke wider than a frame", [](nlohmann::json& j) { j["metrics"]["strokeWidth"] = 17; },
          "metrics.strokeWidth" },
        { "a button taller than a phone", [](nlohmann::json& j) { j["metrics"]["buttonHeight"] = 2000; },
          "metrics.buttonHeight" },
        { "more icons than a dialog could number",
          [](nlohmann::json& j) {
              // 300 on top of the 16 shipped makes 316. The file named does exist, so the number
              // of entries is the only flaw.
              for (int i = 0; i < 300; ++i)
                  j["icons"].push_back("icon_01.png");
          },
          "more than 256" },
        { "a font name as long as a book", [](nlohmann::json& j) { j["fonts"]["message"] = std::string(5000, 'x'); },
          "fonts.message" },
    };
    for (const Flaw& f : flaws) {
        SCOPED_TRACE(f.what);
        // A fresh copy for each flaw, so that they do not add up and an earlier one cannot be the
        // reason for the refusal.
        nlohmann::json j = shipped;
        f.apply(j);
        std::string error;
        EXPECT_FALSE(load(j, error));
        // Only part of the message is compared, so a theme refused on other grounds than the one
        // planted still fails the test.
        EXPECT_NE(error.find(f.reason), std::string::npos) << error;
    }
    // Written by hand because load() takes parsed JSON and can only produce text that parses.
    // Broken text must end in a refusal with a reason, not in an exception that leaves the loader.
    std::ofstream(dir.path() + "/themes/t/theme.json") << "{ not json";
    const engine::Storage storage(dir.path(), dir.path());
    const engine::ContentArea content(640, 1136, 320, 568);
    const engine::ImageFiles images(storage, content);
    std::string error;
    EXPECT_FALSE(engine::Theme::load(storage, images, "themes/t", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
