// Text layout on a fake font: line breaks, blank lines, word wrap and glyphs from the fallback face.
#include "engine/display/font_library.h"
#include "engine/display/text.h"
#include "engine/display/text_layout.h"
#include "engine/display/utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Face 0 has ASCII only, face 1 (the fallback) has everything; every glyph is 10 pixels wide. The files
// asked for are kept; a fallback marked pending opens no face, as a font still on its way.
class FakeFonts final : public FontEngine {
public:
    // The path is recorded before the pending check, so a request that ends in kNoFace shows up in
    // `opened` as well. Only the word "Fallback" in the path decides the face; the second argument
    // is ignored.
    FaceId face(const std::string& path, int) override
    {
        opened.push_back(path);
        const bool fallback = path.find("Fallback") != std::string::npos;
        if (fallback && fallbackPending)
            return kNoFace;
        return fallback ? 1 : 0;
    }
    // Holds under the same condition that makes face() return kNoFace, so the two must change
    // together.
    bool pending(const std::string& path) const override
    {
        return fallbackPending && path.find("Fallback") != std::string::npos;
    }
    std::uint64_t generation() const override { return fontGeneration; }
    bool hasGlyph(FaceId face, char32_t c) override { return face == 1 || c < 128; }
    // Counts code points, not bytes: the full-width colon is three bytes but 10 wide, while a
    // combining mark adds 10 of its own, so "e" with U+0301 measures 20.
    int textWidth(FaceId, const std::string& utf8) override { return 10 * static_cast<int>(decodeUtf8(utf8).size()); }
    int lineSkip(FaceId) override { return 20; }
    int ascent(FaceId) override { return 15; }

    std::vector<std::string> opened;
    bool fallbackPending { false };
    std::uint64_t fontGeneration { 0 };
};

// Joins the runs of each line, so a test can compare wrapping without regard to faces. A line
// without runs stays in the list as an empty string.
std::vector<std::string> lineTexts(const TextLayout& layout)
{
    std::vector<std::string> out;
    for (const auto& line : layout.lines) {
        std::string s;
        for (const auto& run : line.runs)
            s += run.utf8;
        out.push_back(s);
    }
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    FakeFonts fonts;
    FontLibrary library { "iOS" };
    // Members are built in the order they are declared, so `fonts` and `library` must stay above
    // the shaper made from them.
    TextShaper shaper { fonts, library, "res", 1.0 };

    // With no width given the style has no box, and only line breaks in the text split it. The box
    // height of 100 does not limit the number of lines: the thousand digits below still give 200.
    TextLayout lay(const std::string& text, double boxWidth = 0)
    {
        TextStyle style;
        style.font = "HelveticaNeue-Light";
        style.size = 20;
        if (boxWidth > 0)
            style.box = Size { boxWidth, 100 };
        return shaper.layout(text, style);
    }
};

TEST_F(TextLayoutTest, LineBreaksSplitLinesAndKeepBlankOnes)
{
    const TextLayout l = lay(" Done! \n\nCorrect:3");
    EXPECT_EQ(lineTexts(l), (std::vector<std::string> { " Done! ", "", "Correct:3" }));
    // Three lines of 20, the blank one included; the width is that of the longest line,
    // "Correct:3", nine characters of 10.
    EXPECT_EQ(l.height, 60);
    EXPECT_EQ(l.width, 90);
}

TEST_F(TextLayoutTest, CarriageReturnsEndLinesToo)
{
    // "\r\n" is one break, not two, and the break at the very end leaves an empty fourth line.
    EXPECT_EQ(lineTexts(lay("a\r\nb\rc\n")), (std::vector<std::string> { "a", "b", "c", "" }));
}

TEST_F(TextLayoutTest, WrapsBetweenWordsWithinTheBoxWidth)
{
    const TextLayout l = lay("one two three four", 90);
    // "one two" is 70 wide and " three" would make it 130; "three four" would be 100, just over.
    // The space at each break belongs to neither line.
    EXPECT_EQ(lineTexts(l), (std::vector<std::string> { "one two", "three", "four" }));
    for (const auto& line : l.lines)
        EXPECT_LE(line.width, 90);
}

// These words are too wide at every size the style allows (it has no smaller one): each is broken between
// characters, on a line of its own, and what follows may join its last piece.
TEST_F(TextLayoutTest, AWordWiderThanTheBoxIsBrokenBetweenCharacters)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // Five characters fill the 50 exactly. In the first case "kl cd" is five, so "cd" joins the
    // last piece. In the mark case "aaaae" would fit, but the next line would then start with the
    // mark, so the "e" moves down with it. The joiner likewise pulls the fourth "a" down to stay
    // with "b".
    const Case cases[] = {
        { "between words", "ab abcdefghijkl cd", { "ab", "abcde", "fghij", "kl cd" } },
        { "a thousand digits", std::string(1000, '7'), std::vector<std::string>(200, "77777") },
        // U+0301 stays with its "e", U+200D with both its neighbours.
        { "never before a mark", "aaaae\xCC\x81" "bbbb", { "aaaa", "e\xCC\x81" "bbb", "b" } },
        { "never across a joiner", "aaaa\xE2\x80\x8D" "bcd", { "aaa", "a\xE2\x80\x8D" "bcd" } },
        { "blanks stay with the last piece", "abcdefg  h", { "abcde", "fg  h" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLayout l = lay(c.text, 50);
        EXPECT_EQ(lineTexts(l), c.lines);
        EXPECT_LE(l.width, 50);
    }
}

TEST_F(TextLayoutTest, GlyphsTheFontLacksComeFromTheFallbackInRunsOfTheirOwn)
{
    const TextLayout l = lay("Correct\xEF\xBC\x9A" "5");  // "Correct：5", with a full-width colon.
    ASSERT_EQ(l.lines.size(), 1u);
    const auto& runs = l.lines[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].face, 0);
    EXPECT_EQ(runs[1].face, 1);
    EXPECT_EQ(runs[1].utf8, "\xEF\xBC\x9A");
    EXPECT_EQ(runs[2].face, 0);
    // Seven letters and the colon come before it, eight characters of 10.
    EXPECT_EQ(runs[2].x, 80);
}

TEST_F(TextLayoutTest, TheFallbackIsOpenedOnlyForAGlyphTheFontLacks)
{
    lay("Correct:5");
    // Comparing the whole list, not just its last entry, shows that the fallback was not even
    // asked for.
    EXPECT_EQ(fonts.opened, (std::vector<std::string> { "res/fonts/Roboto-Light.ttf" }));
    lay("Correct\xEF\xBC\x9A" "5");
    EXPECT_EQ(fonts.opened.back(), "res/fonts/DroidSansFallbackFull.ttf");
}

TEST_F(TextLayoutTest, ATextWhoseFontIsOnItsWayWaitsForItRatherThanTakeTheFallback)
{
    // Here the fallback opens at once and has every glyph, so a shaper that turned to it would
    // produce a line; an empty layout shows that it waits.
    struct PendingPrimary final : public FontEngine {
        FaceId face(const std::string& path, int) override { return path.find("Fallback") != std::string::npos ? 1 : kNoFace; }
        bool pending(const std::string& path) const override { return path.find("Fallback") == std::string::npos; }
        bool hasGlyph(FaceId, char32_t) override { return true; }
        int textWidth(FaceId, const std::string&) override { return 10; }
        int lineSkip(FaceId) override { return 20; }
        int ascent(FaceId) override { return 15; }
    } pendingFonts;
    TextShaper waiting { pendingFonts, library, "res", 1.0 };
    TextStyle style;
    style.font = "HelveticaNeue-Light";
    style.size = 20;
    EXPECT_TRUE(waiting.layout("Next", style).lines.empty());
}

TEST_F(TextLayoutTest, AFallbackOnItsWayIsNotReportedAndTheTextIsLaidOutAgainWhenItArrives)
{
    std::vector<std::string> lines;
    shaper.setOnDiagnostic([&](const std::string& line) { lines.push_back(line); });
    fonts.fallbackPending = true;
    TextStyle style;
    style.font = "HelveticaNeue-Light";
    style.size = 20;
    // The shaper is a member of the fixture, so the pointer gets a deleter that does nothing;
    // `text` is local and goes before the fixture does.
    const auto shaperPtr = std::shared_ptr<const TextShaper>(&shaper, [](const TextShaper*) {});
    const TextPtr text = Text::create(shaperPtr, "Correct\xEF\xBC\x9A" "5", style);
    ASSERT_EQ(text->layout().lines.size(), 1u);
    EXPECT_EQ(text->layout().lines[0].runs.size(), 1u);  // All in the first face, the colon missing.
    // The message is evaluated only if the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
    const auto version = text->version();

    // Clearing the flag lets face() return the fallback, and the new generation marks the earlier
    // layout as out of date.
    fonts.fallbackPending = false;
    ++fonts.fontGeneration;
    ASSERT_EQ(text->layout().lines.size(), 1u);
    EXPECT_EQ(text->layout().lines[0].runs.size(), 3u);
    EXPECT_GT(text->version(), version);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

} // namespace
} // namespace engine
