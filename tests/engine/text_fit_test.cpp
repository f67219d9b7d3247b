// Texts shrunk to fit their boxes: the largest size, a step at a time, down to the smallest allowed; what
// a text reports of its drawn size and ink; and that a fitted text never draws outside its box.
#include "engine/backends/null/null_fonts.h"
#include "engine/display/font_library.h"
#include "engine/display/text.h"
#include "engine/display/text_layout.h"
#include "engine/host/runtime.h"
#include "tests/support/bare_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

// On the null fonts at one pixel a unit: a narrow character is half the size wide (rounded up), a line
// is the size and a quarter (rounded up) high.
class TextFitTest : public ::testing::Test {
protected:
    NullFonts fonts;
    FontLibrary library { "iOS" };
    std::shared_ptr<TextShaper> shaper = std::make_shared<TextShaper>(fonts, library, NUMBROOK_RESOURCE_DIR, 1.0);

    static TextStyle style(double size, Size box, double minSize)
    {
        TextStyle s;
        s.font = "HelveticaNeue-Light";
        s.size = size;
        s.box = box;
        s.minSize = minSize;
        return s;
    }
    bool fitsAt(const std::string& text, TextStyle s, double size) const
    {
        s.size = size;
        const TextLayout l = shaper->layout(text, s);
        return l.width <= s.box->width && (s.box->height <= 0 || l.height <= s.box->height);
    }
};

TEST_F(TextFitTest, ATooBigTextTakesTheLargestSizeThatFitsDownToTheSmallest)
{
    struct Case {
        const char* what;
        std::string text;
        Size box;
        double size;
        double drawn;  // From the metrics above.
        bool fits;
    };
    const Case cases[] = {
        { "fits as it is", "abcd", { 100, 40 }, 20, 20, true },
        // 12 characters: 10 a character is 120 wide, 8 (at 16 and 15) is 96.
        { "one word too wide", "abcdefghijkl", { 100, 40 }, 20, 16, true },
        // Two lines at every size down to 16, whose lines of 20 fill 40 exactly.
        { "two lines too tall", "aaaa bbbb cccc dddd", { 100, 40 }, 20, 16, true },
        { "no height: only the width counts", "aaaa bbbb cccc dddd eeee ffff gggg", { 100, 0 }, 20, 20, true },
        { "too long even at the smallest", std::string(40, 'x'), { 100, 40 }, 20, 12, false },
        { "one step smaller", "abcdefghijk", { 100, 40 }, 20, 18, true },
        // 180 wide even at 12: broken into lines of ten characters, three of which fit at 20.
        { "a word too wide at every size", std::string(30, 'x'), { 100, 100 }, 20, 20, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FittedLayout f = shaper->fit(c.text, style(c.size, c.box, 12));
        EXPECT_DOUBLE_EQ(f.size, c.drawn);
        EXPECT_EQ(f.fits, c.fits);
        EXPECT_GE(f.size, 12);
        EXPECT_EQ(fitsAt(c.text, style(c.size, c.box, 12), f.size), c.fits);
        if (f.size < c.size) {
            EXPECT_FALSE(fitsAt(c.text, style(c.size, c.box, 12), f.size + kFitStep)) << "a larger size fitted";
        }
        // The layout given is the one at the size given.
        TextStyle at = style(f.size, c.box, 12);
        EXPECT_EQ(f.layout.width, shaper->layout(c.text, at).width);
        EXPECT_EQ(f.layout.height, shaper->layout(c.text, at).height);
    }
}

TEST_F(TextFitTest, WithoutASmallestSizeOrABoxNothingShrinks)
{
    const std::string text(40, 'x');
    for (const TextStyle& s : { style(20, { 100, 40 }, 0), style(20, { 100, 40 }, 20), style(20, { 100, 40 }, 30) }) {
        const FittedLayout f = shaper->fit(text, s);
        EXPECT_DOUBLE_EQ(f.size, 20);
        EXPECT_EQ(f.layout.width, 100) << "the word is broken to the box's width, not shrunk";
    }
    TextStyle unboxed = style(20, { 100, 40 }, 12);
    unboxed.box.reset();
    EXPECT_DOUBLE_EQ(shaper->fit(text, unboxed).size, 20);
    EXPECT_EQ(shaper->fit(text, unboxed).layout.width, 400);
}

TEST_F(TextFitTest, ATextReportsTheSizeItIsDrawnAtAndItsInkBesideItsBox)
{
    auto t = Text::create(shaper, "abcdefghijkl", style(20, { 100, 40 }, 12));
    EXPECT_DOUBLE_EQ(t->drawnSize(), 16);
    EXPECT_DOUBLE_EQ(t->inkSize().width, 96);
    EXPECT_DOUBLE_EQ(t->inkSize().height, 20);
    EXPECT_DOUBLE_EQ(t->size().width, 100) << "the box stays the box";
    t->setText("abc");
    EXPECT_DOUBLE_EQ(t->drawnSize(), 20) << "a shorter text grows back";
    EXPECT_DOUBLE_EQ(t->inkSize().width, 30);
    t->setText(std::string(40, 'x'));
    EXPECT_DOUBLE_EQ(t->drawnSize(), 12);
    EXPECT_GT(t->inkSize().height, t->size().height) << "what overflows shows as ink taller than the box";
}

TEST(TextFitRender, AFittedTextThatStillOverflowsIsCutAtItsBox)
{
    // Black text on white; the box is 200 × 40 content units at (60, 200), two pixels a unit.
    const std::string text = "word word word word word word word word word word word word word word word word word "
                             "word word word word word word word word word word word word word word word word word";
    const Color white = Color::rgb(255, 255, 255);
    auto inkOutside = [&](double minSize) {
        auto h = testing_support::bareHarness("iphone-640x1136", { 320, 568 });
        Runtime& rt = h->runtime();
        rt.stage().setBackground(white);
        rt.setStatusBar(StatusBar::Hidden);
        TextStyle s;
        s.font = "HelveticaNeue-Light";
        s.size = 18;
        s.box = Size { 200, 40 };
        s.minSize = minSize;
        auto t = rt.display().newText(text, s);
        t->setAnchor(0, 0);
        t->setPosition(60, 200);
        rt.stage().layer(Layer::Screens).insert(t);
        const std::string path = (std::filesystem::path(::testing::TempDir()) / "fit-cut.png").string();
        EXPECT_TRUE(h->shot(path));
        // Rows of points just above and just below the box, across its width.
        std::vector<std::pair<int, int>> points;
        for (int x = 122; x < 520; x += 3)
            for (int y : { 380, 386, 396, 484, 494, 500 })
                points.emplace_back(x, y);
        int inked = 0;
        for (const Color& c : testing_support::pngPixels(path, points))
            inked += !(c == white);
        return inked;
    };
    EXPECT_GT(inkOutside(0), 0) << "the points would catch a text spilling over";
    EXPECT_EQ(inkOutside(12), 0);
}

} // namespace
} // namespace engine
