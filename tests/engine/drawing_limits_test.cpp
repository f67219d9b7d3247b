// What the engine does with what it cannot draw: theme sizes out of range, fonts and texts larger than the
// device's textures, pictures too large, and font and picture files that are missing, empty or broken.
// Each is refused or skipped with one console line naming it, however many frames are drawn.
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/gui/gui_toolkit.h"
#include "tests/support/bare_harness.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

const engine::Size kContent { 320, 568 };
const char* const kDevice = "iphone-640x1136";

// A resource folder of its own: the built resources, copied, for a test to spoil.
class SpoiltResources {
public:
    // Each object copies the whole resource tree, so a test can damage its files without touching
    // the built ones or another test's copy.
    SpoiltResources()
    {
        fs::copy(NUMBROOK_RESOURCE_DIR, m_dir.path(), fs::copy_options::recursive);
    }
    const std::string& path() const { return m_dir.path(); }
    // Creates the folders on the way and replaces what was there. The stream is a temporary that
    // closes at the end of the statement, so the bytes are on disk before the caller loads them.
    void write(const std::string& file, const std::string& bytes) const
    {
        fs::create_directories(fs::path(path() + "/" + file).parent_path());
        std::ofstream(path() + "/" + file, std::ios::binary | std::ios::trunc) << bytes;
    }
    void remove(const std::string& file) const { fs::remove(path() + "/" + file); }

private:
    // Owns the folder. The tests declare this object before the harness, so the harness is
    // destroyed first, while its resource folder still exists.
    testing_support::TempDir m_dir;
};

// Counts lines, not occurrences: a line that holds the text twice adds one. Comparing with an
// earlier count is sound only while the console has not begun to drop old lines.
std::size_t linesNaming(engine::Harness& h, const std::string& what)
{
    std::size_t n = 0;
    for (const std::string& line : h.console().lines())
        n += line.find(what) != std::string::npos;
    return n;
}

int deviceTextureLimit(engine::Harness& h)
{
    // A device that reports no limit gives 0, which the callers' ASSERT_GT stops on before any
    // case is built from it.
    return std::stoi(h.runtime().device().info(engine::InfoItem::MaxTextureSize).value_or("0"));
}

// A PNG signature and header giving that size, with no pixels behind it: only a loader that decodes
// before it looks at the size would get as far as the missing data.
std::string pngHeaderOnly(unsigned width, unsigned height)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The length is passed because the literal holds zero bytes, which would otherwise end the
    // string at once. These are the chunk length, 13, and its type.
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    // Width and height go out as four bytes each, highest first: 20000 is 0x4E20 and becomes 00 00
    // 4E 20.
    for (unsigned v : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xFF);
    // Bit depth 8, colour type 6 (RGB with alpha), then compression, filter and interlace methods
    // of 0. With the eight bytes of size this makes the 13 announced above.
    bytes += std::string("\x08\x06\0\0\0", 5);
    // Stands in the place of the chunk's checksum; it is not computed from the header.
    bytes += std::string("\0\0\0\0", 4);
    return bytes;
}

// The stage is marked dirty before each frame, so each one has something to draw and a message
// written during drawing has the chance to repeat.
void drawFrames(engine::Harness& h, int frames)
{
    for (int i = 0; i < frames; ++i) {
        h.runtime().stage().markDirty();
        h.runtime().drawFrame();
    }
}

TEST(ThemeSizes, AThemeWithAHugeTextSizeIsRefusedAndShowsNoDialog)
{
    const SpoiltResources resources;
    std::ifstream in(resources.path() + "/themes/theme_5/theme.json");
    nlohmann::json theme = nlohmann::json::parse(in);
    // The file stays valid JSON with all its keys; only this one value leaves its range, so the
    // refusal can have no other cause.
    theme["metrics"]["messageSize"] = 5000;
    resources.write("themes/theme_5/theme.json", theme.dump());

    auto h = testing_support::bareHarness(kDevice, kContent, resources.path());
    engine::GuiToolkit& gui = h->runtime().gui();
    const std::size_t before = h->console().lines().size();
    EXPECT_FALSE(gui.loadTheme("theme_5", "themes/theme_5/"));
    // An ASSERT, because the next check reads the last line and would otherwise judge an unrelated
    // one.
    ASSERT_EQ(h->console().lines().size(), before + 1);
    EXPECT_EQ(h->console().lines().back(), "GUI: cannot load the theme theme_5: themes/theme_5/theme.json: "
                                           "metrics.messageSize is 5000, not within 4 to 96");

    // The window asks for the theme that was just refused. It must not open with half-loaded
    // metrics: the dialog layer stays empty, and a screenshot can still be taken.
    engine::WindowSpec alert;
    alert.name = "WIN_ALERT1";
    alert.theme = "theme_5";
    alert.message = "Correct：3";
    alert.buttons = { { 15, "Okay" } };
    EXPECT_FALSE(gui.showWindow(alert));
    EXPECT_EQ(h->runtime().stage().layer(engine::Layer::Dialog).numChildren(), 0u);
    EXPECT_TRUE(h->shot(resources.path() + "/shot.png"));
}

TEST(TextLimits, FontsAndTextsBeyondTheDevicesTexturesAreRefusedOnce)
{
    auto h = testing_support::bareHarness(kDevice, kContent);
    const int limit = deviceTextureLimit(*h);
    ASSERT_GT(limit, 0);
    // Font sizes are given in content units and the limit is in pixels, so the cases divide by
    // this. At 2 pixels per unit and a limit of 4096, for example, 4097 / 2 = 2048.5 units is one
    // pixel too many.
    const double ppu = h->runtime().content().pixelsPerUnit();
    const engine::Display& display = h->runtime().display();
    engine::Group& screen = h->runtime().stage().layer(engine::Layer::Screens);

    // make builds a new text at each call, so the copies below share their content and size but
    // not the object. line is the start of the message expected for it.
    struct Case {
        const char* what;
        std::function<engine::TextPtr()> make;
        const char* line;
    };
    const std::vector<Case> cases = {
        { "a font size one pixel over the limit",
          [&] { return display.newText("Big", engine::kSystemFont, (limit + 1) / ppu); }, "Text: a font size of" },
        { "the size that crashed a theme",
          [&] { return display.newText("Correct：3", engine::kSystemFont, 5000); }, "Text: a font size of" },
        { "a line wider than a texture",
          [&] { return display.newText(std::string(5000, 'W'), engine::kSystemFont, 40); }, "Text: a text of" },
        { "more lines than a texture is tall", [&] {
              // 2000 lines at size 20 come to about 40,000 units of height, while each line is
              // only one digit wide: height alone is over the limit.
              std::string lines;
              for (int i = 0; i < 2000; ++i)
                  lines += "7\n";
              return display.newText(lines, engine::kSystemFont, 20);
          },
          "Text: a text of" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share their message prefix, two for the font size and two for the text, so the
        // count is taken afresh before each and only the increase is checked.
        const std::size_t before = linesNaming(*h, c.line);
        // Three equal texts and two frames for each may add only one line in all. A refusal
        // remembered per object would add three, one written per frame six.
        for (int copy = 0; copy < 3; ++copy) {
            engine::TextPtr text = c.make();
            screen.insert(text);
            // A refused text is still an object that can be inserted and drawn; its layout is
            // simply empty, so callers need no null check.
            EXPECT_EQ(text->layout().width, 0);
            EXPECT_TRUE(text->layout().lines.empty());
            drawFrames(*h, 2);
        }
        EXPECT_EQ(linesNaming(*h, c.line), before + 1) << "one line for the same text and size";
    }
    // Just within the limit, a text is laid out and drawn as ever.
    auto fits = display.newText("Fits", engine::kSystemFont, 30);
    // The same display and layer still serve an ordinary text after all the refusals.
    screen.insert(fits);
    EXPECT_GT(fits->layout().width, 0);
    EXPECT_TRUE(h->shot(::testing::TempDir() + "/text-limits.png"));
}

TEST(PictureFiles, UnusablePicturesAreNamedOnceAndNotDecoded)
{
    const SpoiltResources resources;
    auto h = testing_support::bareHarness(kDevice, kContent, resources.path());
    const int limit = deviceTextureLimit(*h);
    ASSERT_GT(limit, 0);
    // One pixel beyond the limit, so the too-wide picture tests the boundary itself; its height of
    // 16 is well inside.
    const auto over = static_cast<unsigned>(limit) + 1;

    // spoil puts the file into its bad state just before use. For the missing picture it does
    // nothing, as the copied resources are expected to have no such file.
    struct Case {
        const char* file;
        std::function<void(const std::string& file)> spoil;
        std::string line;  // What the one line says, beside the file's name.
    };
    const std::vector<Case> cases = {
        { "pictures/missing.png", [&](const std::string&) {}, "Image: no picture file" },
        { "pictures/empty.png", [&](const std::string& f) { resources.write(f, ""); }, "Image: cannot read the picture" },
        { "pictures/broken.png", [&](const std::string& f) { resources.write(f, "not a picture at all"); },
          "Image: cannot read the picture" },
        { "pictures/huge.png", [&](const std::string& f) { resources.write(f, pngHeaderOnly(20000, 20000)); },
          "is 20000x20000 pixels, more than the device's " + std::to_string(limit) },
        { "pictures/too-wide.png", [&](const std::string& f) { resources.write(f, pngHeaderOnly(over, 16)); },
          "is " + std::to_string(over) + "x16 pixels" },
    };
    engine::Group& screen = h->runtime().stage().layer(engine::Layer::Screens);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        c.spoil(c.file);
        // Two images of one file over three frames must still give one line, so the failure has to
        // be remembered by file and not by image.
        for (int copy = 0; copy < 2; ++copy) {
            auto image = h->runtime().display().newImage(c.file, 40, 40);
            image->setPosition(160, 100 + 50 * copy);
            screen.insert(image);
        }
        drawFrames(*h, 3);
        // Each case has its own file name, so the total can be checked without a count from
        // before.
        EXPECT_EQ(linesNaming(*h, c.file), 1u);
        bool found = false;
        for (const std::string& line : h->console().lines())
            found = found || (line.find(c.file) != std::string::npos && line.find(c.line) != std::string::npos);
        EXPECT_TRUE(found) << "a line naming " << c.file << " that says: " << c.line;
    }
    // A good picture beside them still loads and draws.
    const std::size_t before = h->console().lines().size();
    screen.insert(h->runtime().display().newImage("themes/theme_5/icon_15.png", 40, 40));
    drawFrames(*h, 2);
    // No further line means that the good picture loaded without complaint and that the bad ones,
    // still on the screen, were not reported again.
    EXPECT_EQ(h->console().lines().size(), before);
}

TEST(FontFiles, UnusableFontsAreNamedOnceAndTheFallbackStillDraws)
{
    struct Case {
        const char* what;
        std::function<void(const SpoiltResources&, const std::string& file)> spoil;
    };
    const std::vector<Case> cases = {
        { "missing", [](const SpoiltResources& r, const std::string& f) { r.remove(f); } },
        { "empty", [](const SpoiltResources& r, const std::string& f) { r.write(f, ""); } },
        { "broken", [](const SpoiltResources& r, const std::string& f) { r.write(f, std::string(4096, '\x7f')); } },
    };
    // The system font of an iPhone.
    const std::string file = "fonts/Roboto-Regular.ttf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy and a new harness for each case, so one kind of damage cannot carry over, nor
        // can the memory of a font already reported.
        const SpoiltResources resources;
        c.spoil(resources, file);
        auto h = testing_support::bareHarness(kDevice, kContent, resources.path());
        engine::Group& screen = h->runtime().stage().layer(engine::Layer::Screens);
        // The size 16 twice and then 24: the single line must hold for a repeated size and for a
        // new one, so it belongs to the file and not to the file and size together.
        for (double size : { 16.0, 16.0, 24.0 }) {
            auto text = h->runtime().display().newText("Next", engine::kSystemFont, size);
            screen.insert(text);
            EXPECT_GT(text->layout().width, 0) << "drawn in the fallback font";
            drawFrames(*h, 2);
        }
        EXPECT_EQ(linesNaming(*h, "Text: cannot open the font file " + file), 1u);
        // Matches the line counted above as well, so a total of one leaves no room for a complaint
        // about the fallback font.
        EXPECT_EQ(linesNaming(*h, "fonts/"), 1u) << "only the spoilt font is named";
    }
}

} // namespace
