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

const Color kWhite = Color::rgb(255, 255, 255);

// Black `text` in a box of `box` content units with its top left at (60, 200), on white at two pixels a unit,
// saved as `name`: the path of the picture.
std::string shotOfText(const std::string& text, Size box, double size, double minSize, const std::string& name)
{
    auto h = testing_support::bareHarness("iphone-640x1136", { 320, 568 });
    Runtime& rt = h->runtime();
    rt.stage().setBackground(kWhite);
    rt.setStatusBar(StatusBar::Hidden);
    TextStyle s;
    s.font = "HelveticaNeue-Light";
    s.size = size;
    s.box = box;
    s.minSize = minSize;
    auto t = rt.display().newText(text, s);
    t->setAnchor(0, 0);
    t->setPosition(60, 200);
    rt.stage().layer(Layer::Screens).insert(t);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
    EXPECT_TRUE(h->shot(path));
    return path;
}

TEST(TextFitRender, AFittedTextThatStillOverflowsIsCutAtItsBox)
{
    const std::string text = "word word word word word word word word word word word word word word word word word "
                             "word word word word word word word word word word word word word word word word word";
    auto inkOutside = [&](double minSize) {
        const std::string path = shotOfText(text, { 200, 40 }, 18, minSize, "fit-cut.png");
        // Rows of points just above and just below the box, across its width.
        std::vector<std::pair<int, int>> points;
        for (int x = 122; x < 520; x += 3)
            for (int y : { 380, 386, 396, 484, 494, 500 })
                points.emplace_back(x, y);
        int inked = 0;
        for (const Color& c : testing_support::pngPixels(path, points))
            inked += !(c == kWhite);
        return inked;
    };
    EXPECT_GT(inkOutside(0), 0) << "the points would catch a text spilling over";
    EXPECT_EQ(inkOutside(12), 0);
}

TEST(TextFitRender, AFittedTextThatStillOverflowsKeepsItsFirstLines)
{
    // The same text at the smallest size, once fitted to a 200 × 40 box it overflows and once in a box that
    // grows with its lines: inside the box they must be one picture, the cut text shown from its first line down.
    const std::string text = "first line, then word word word word word word word word word word word word word word "
                             "word word word word word word word word word word word word word word word word";
    const std::string cut = shotOfText(text, { 200, 40 }, 12, 12, "fit-first-cut.png");
    const std::string whole = shotOfText(text, { 200, 0 }, 12, 0, "fit-first-whole.png");
    std::vector<std::pair<int, int>> points;
    for (int x = 120; x < 520; x += 2)
        for (int y = 400; y < 480; y += 2)
            points.emplace_back(x, y);
    const std::vector<Color> shown = testing_support::pngPixels(cut, points);
    const std::vector<Color> expected = testing_support::pngPixels(whole, points);
    ASSERT_EQ(shown.size(), expected.size());
    int inked = 0, differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        inked += !(expected[i] == kWhite);
        differing += !(shown[i] == expected[i]);
    }
    EXPECT_GT(inked, 100) << "the points cover the text's first lines";
    EXPECT_EQ(differing, 0);
    std::vector<std::pair<int, int>> below;
    for (int x = 120; x < 520; x += 2)
        for (int y = 484; y < 520; y += 2)
            below.emplace_back(x, y);
    int overflowing = 0;
    for (const Color& c : testing_support::pngPixels(whole, below))
        overflowing += !(c == kWhite);
    EXPECT_GT(overflowing, 0) << "the text is longer than its box";
}
} // namespace
} // namespace engine
