// The null backend: fixed font metrics that layouts can rely on, input that reaches the stage in content
// units, frames that are drawn but hold no pixels.
#include "engine/backends/null/null_backend.h"
#include "engine/display/rect.h"
#include "engine/display/text.h"
#include "engine/host/runtime.h"
#include "tests/support/bare_harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

// The plain tests ask a NullFonts directly for faces and metrics, with this one font file behind
// each face. The fixture tests go through a harness on the null surface: objects are put on the
// stage, input is queued on the backend in device pixels, and runOnce takes the queue to the
// listeners and draws if something changed. The harness scales 320 x 568 content units to a 640 x
// 1136 screen, so lengths double on the way to the backend and halve on the way back.
const std::string kFont = std::string(NUMBROOK_RESOURCE_DIR) + "/fonts/OpenSans-Regular.ttf";

TEST(NullFonts, WidthsComeFromTheCharacterClassAndThePixelSize)
{
    struct Case {
        const char* text;
        int pixelSize;
        int width;  // Narrow characters take half the size, rounded up; wide ones the whole size.
    };
    // Rounding is per character, not per string: "ab" at 15 is 8 + 8 = 16, where halving the sum
    // would give 15. The full-width colon counts as wide, so "Correct：0" at 10 is 7 * 5 + 10 + 5 =
    // 50.
    for (const Case c : { Case { "", 16, 0 }, Case { "a", 16, 8 }, Case { "ab", 15, 16 }, Case { "！", 16, 16 },
                          Case { "1＋1", 20, 40 }, Case { "Correct：0", 10, 50 }, Case { "数学", 12, 24 } }) {
        SCOPED_TRACE(c.text);
        NullFonts fonts;
        const FaceId face = fonts.face(kFont, c.pixelSize);
        ASSERT_NE(face, kNoFace);
        EXPECT_EQ(fonts.textWidth(face, c.text), c.width);
    }
}

TEST(NullFonts, LinesComeFromThePixelSize)
{
    NullFonts fonts;
    for (int size : { 10, 16, 32 }) {
        const FaceId face = fonts.face(kFont, size);
        // The line gap is a quarter of the size rounded up, the ascent four fifths rounded down:
        // size 10 gives 13 and 8, size 16 gives 20 and 12.
        EXPECT_EQ(fonts.lineSkip(face), size + (size + 3) / 4) << size;
        EXPECT_EQ(fonts.ascent(face), size * 4 / 5) << size;
        EXPECT_TRUE(fonts.hasGlyph(face, U'数'));
    }
}

TEST(NullFonts, FacesAreOpenedOncePerFileAndSizeAndOnlyForFilesThatExist)
{
    NullFonts fonts;
    const FaceId small = fonts.face(kFont, 12);
    EXPECT_EQ(fonts.face(kFont, 12), small);
    EXPECT_NE(fonts.face(kFont, 13), small);
    // A file that does not exist yields kNoFace, and the metric calls must accept that value and
    // answer false or zero.
    const FaceId missing = fonts.face(kFont + ".missing", 12);
    EXPECT_EQ(missing, kNoFace);
    EXPECT_FALSE(fonts.hasGlyph(missing, U'a'));
    EXPECT_EQ(fonts.textWidth(missing, "abc"), 0);
    EXPECT_EQ(fonts.lineSkip(missing), 0);
}

class NullSurface : public ::testing::Test {
protected:
    // Two device pixels to the content unit.
    std::unique_ptr<Harness> harness = testing_support::bareHarness("iphone-640x1136", { 320, 568 }, Surface::Null);
    Runtime& runtime() { return harness->runtime(); }
    // The reference cast throws std::bad_cast if the harness was built on another surface.
    NullBackend& backend() { return dynamic_cast<NullBackend&>(runtime().backend()); }
};

TEST_F(NullSurface, TextsMeasureByTheFixedMetrics)
{
    auto text = runtime().display().newText("Go！", "Open Sans", 16);
    runtime().stage().layer(Layer::Screens).insert(text);
    // 32-pixel faces: 16 + 16 + 32 pixels wide, 40 pixels a line, at two pixels to the unit.
    const Bounds b = text->contentBounds();
    EXPECT_DOUBLE_EQ(b.width, 32);
    EXPECT_DOUBLE_EQ(b.height, 20);
}

TEST_F(NullSurface, QueuedInputReachesTheStageInContentUnits)
{
    std::vector<TouchPhase> phases;
    std::vector<Point> at;
    auto target = runtime().display().newRect(20, 20, Color::rgb(0, 0, 0));
    target->setPosition(100, 200);
    target->addTouchListener([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        at.push_back(e.position);
        return TouchResult::Claim;
    });
    runtime().stage().layer(Layer::Screens).insert(target);
    // Device pixels: the content point (100, 200) and one just outside the rect.
    backend().queueInput({ TouchPhase::Began, 0, { 200, 400 } });
    backend().queueInput({ TouchPhase::Ended, 0, { 200, 400 } });
    // This is content point (150, 200), past the right edge of a rect 20 units wide placed at x =
    // 100, so the listener must not hear it.
    backend().queueInput({ TouchPhase::Began, 1, { 300, 400 } });
    runtime().runOnce();
    EXPECT_EQ(phases, (std::vector<TouchPhase> { TouchPhase::Began, TouchPhase::Ended }));
    ASSERT_EQ(at.size(), 2u);
    EXPECT_DOUBLE_EQ(at[0].x, 100);
    EXPECT_DOUBLE_EQ(at[0].y, 200);
    // One runOnce must empty the whole queue, including the touch that hit nothing.
    InputEvent left;
    EXPECT_FALSE(backend().pollInput(left));
}

TEST_F(NullSurface, FramesAreDrawnButHoldNoPicture)
{
    runtime().stage().layer(Layer::Screens).insert(runtime().display().newRect(20, 20, Color::rgb(0, 0, 0)));
    // Counted from here, so frames drawn earlier do not matter.
    const int before = backend().nullRenderer().frames();
    runtime().runOnce();
    EXPECT_EQ(backend().nullRenderer().frames(), before + 1);
    runtime().runOnce();
    EXPECT_EQ(backend().nullRenderer().frames(), before + 1);  // Nothing changed, nothing drawn.
    const auto path = std::filesystem::path(::testing::TempDir()) / "null-shot.png";
    EXPECT_FALSE(harness->shot(path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace engine
