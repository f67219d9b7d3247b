// Headless play with a tiny app: taps reach objects, dumps describe them, scripts stop on bad lines.
#include "engine/host/runtime.h"
#include "engine/host/harness.h"
#include "engine/host/script_runner.h"
#include "tests/support/bare_harness.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// A button-like box with a label; each tap on it counts.
class TinyApp final : public AppInstance {
public:
    explicit TinyApp(Runtime& rt)
    {
        // Position is the centre of an object, so this 100 by 40 box at (160, 200) covers x 110 to
        // 210 and y 180 to 220, which the dump test below relies on.
        auto box = rt.display().newRect(100, 40, Color::rgb(80, 160, 255), 8);
        box->setPosition(160, 200);
        box->setId("box");
        // The listener keeps a raw this and a reference to the runtime, so the app object must
        // stay alive and in place while the box can be tapped. The count rises before it is
        // printed, so the first tap prints "tapped 1".
        box->addTapListener([this, &rt](const TapEvent&) {
            rt.console().print("tapped " + std::to_string(++taps));
            return true;
        });
        rt.stage().layer(Layer::Screens).insert(box);
        // The label shares the box's centre, goes in after it and has no listener, so a tap on the
        // text has to fall through to the box. The line break makes it two lines tall.
        auto label = rt.display().newText("Go\nnow", "Droid Sans", 16);
        label->setPosition(160, 200);
        rt.stage().layer(Layer::Screens).insert(label);
        rt.stage().setBackground(Color::rgb(255, 255, 255));
    }
    int taps { 0 };
};

AppDefinition tinyApp()
{
    AppDefinition app;
    app.title = "tiny";
    // On the 640 by 960 device below this gives exactly two pixels a unit on both axes, so the
    // content fills the screen.
    app.configure = [](const Device&) { return Size { 320, 480 }; };
    app.launch = [](Runtime& rt) -> std::unique_ptr<AppInstance> { return std::make_unique<TinyApp>(rt); };
    return app;
}

HarnessOptions tinyOptions(const std::string& documents)
{
    HarnessOptions options;
    options.device = testing_support::profile("iphone-640x960");
    options.resourceDir = NUMBROOK_RESOURCE_DIR;
    options.documentsDir = documents;
    options.echo = Echo::Off;
    return options;
}

class HarnessTest : public ::testing::Test {
protected:
    // Must be declared before the harness: members are built in order, and the harness takes its
    // documents path from this folder. It is also removed only after the harness is gone.
    testing_support::TempDir documents;
    Harness harness { tinyApp(), tinyOptions(documents.path()) };
};

TEST_F(HarnessTest, ATapOnTheLabelReachesTheBoxBeneath)
{
    EXPECT_TRUE(harness.tapText("Go\nnow"));
    // The text must match in full. The console check that follows also shows that a failed lookup
    // sends no tap.
    EXPECT_FALSE(harness.tapText("Go"));
    EXPECT_EQ(harness.console().lines(), (std::vector<std::string> { "tapped 1" }));
}

TEST_F(HarnessTest, DumpGivesKindTextBoxLayerAndId)
{
    bool sawText = false, sawBox = false;
    for (const auto& j : harness.dump()) {
        if (j["kind"] == "text" && j["text"] == "Go\nnow")
            sawText = j["layer"] == "screens" && j["height"].get<double>() > 30;
        // The left edge is 160 - 100 / 2 = 110 and the top is 200 - 40 / 2 = 180. Reading the id
        // through value() gives an empty string for an object that has none.
        if (j.value("id", "") == "box")
            sawBox = j["kind"] == "rect" && j["x"] == 110.0 && j["y"] == 180.0 && j["width"] == 100.0;
    }
    EXPECT_TRUE(sawText);
    EXPECT_TRUE(sawBox);
}

TEST_F(HarnessTest, ScriptsPlayLinesAndStopOnABadOneWithItsNumber)
{
    std::istringstream script("# a comment\n\ntap 160 200\ntap-text \"Go\\nnow\"\nexpect-console \"tapped 2\"\nwait x\ntap 0 0\n");
    std::ostringstream out, err;
    EXPECT_EQ(runScript(harness, script, out, err, {}), 2);
    EXPECT_NE(err.str().find("line 6:"), std::string::npos) << err.str();
    EXPECT_EQ(harness.console().count("tapped 2"), 1);
    EXPECT_EQ(harness.console().count("tapped 3"), 0) << "nothing after the bad line runs";
}

TEST_F(HarnessTest, NumbersAScriptCannotMeanAreBadLines)
{
    // Each line runs as a script of its own, so the number reported is 1 every time. The values
    // are not numbers, infinite, negative or far too large, and each must end the run with 2 like
    // a misspelt line.
    for (const char* line : { "wait nan", "wait inf", "wait 1e30", "wait -5", "tap 1e12 3", "expect-console-count 1e40 \"x\"" }) {
        std::istringstream script(std::string(line) + "\n");
        std::ostringstream out, err;
        EXPECT_EQ(runScript(harness, script, out, err, {}), 2) << line;
        EXPECT_NE(err.str().find("line 1:"), std::string::npos) << line;
    }
}

TEST_F(HarnessTest, AFailedExpectationEndsTheScriptWithOne)
{
    std::istringstream script("expect-text \"Go\\nnow\"\nexpect-no-text \"Go\\nnow\"\n");
    std::ostringstream out, err;
    EXPECT_EQ(runScript(harness, script, out, err, {}), 1);
    EXPECT_NE(err.str().find("line 2:"), std::string::npos);
}

TEST_F(HarnessTest, AShotIsAPngOfTheDeviceScreen)
{
    const std::string path = documents.path() + "/shot.png";
    ASSERT_TRUE(harness.shot(path));
    const std::string png = testing_support::readWhole(path);
    // Stops the test before the reads below: the height's last byte is at index 23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first. Each char goes through unsigned char so that
    // a byte above 127 is not sign-extended: 640 is stored as 0, 0, 2, 128, and 2 * 256 + 128
    // gives it back.
    auto be32 = [&](int at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) | (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    // Width and height follow the 8-byte signature and the 8 bytes of the first chunk's length and
    // type. They are device pixels, not the 320 by 480 content units.
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 960u);
}

// A shot is written beside its place and renamed there: a link in its place is replaced, and the file
// the link pointed at is left as it was; no temporary file stays behind.
TEST_F(HarnessTest, AShotReplacesALinkInItsPlaceNotWhatItPointsAt)
{
    const std::string other = documents.path() + "/other.txt";
    const std::string link = documents.path() + "/linked.png";
    std::ofstream(other) << "kept";
    std::filesystem::create_symlink(other, link);
    ASSERT_TRUE(harness.shot(link));
    EXPECT_EQ(testing_support::readWhole(other), "kept");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing_support::readWhole(link).substr(1, 3), "PNG");
    std::size_t files = 0;
    // A leftover temporary file adds 100 and any other entry 1, so the total is 2 only when just
    // other.txt and linked.png are there.
    for (const auto& entry : std::filesystem::directory_iterator(documents.path()))
        files += entry.path().filename().string().rfind(".shot-", 0) == 0 ? 100 : 1;
    EXPECT_EQ(files, 2u);
}

TEST_F(HarnessTest, AShotKeepsTheFramesColoursInTheirPlaces)
{
    const std::string path = documents.path() + "/colours.png";
    ASSERT_TRUE(harness.shot(path));
    // The box's fill at its centre (content 160, 200 at two pixels a unit), the white background in a corner
    // below the status bar.
    const Color box = testing_support::pngPixel(path, 320, 400);
    // Channels are compared as ints so that a mismatch prints as numbers rather than characters.
    EXPECT_EQ(std::vector<int>({ box.r, box.g, box.b, box.a }), std::vector<int>({ 80, 160, 255, 255 }));
    const Color corner = testing_support::pngPixel(path, 5, 950);
    EXPECT_EQ(std::vector<int>({ corner.r, corner.g, corner.b, corner.a }), std::vector<int>({ 255, 255, 255, 255 }));
}

TEST_F(HarnessTest, AShotThatCannotBeWrittenEndsTheScriptWithItsLineNumber)
{
    const std::string notAFolder = documents.path() + "/plain-file";
    std::ofstream(notAFolder) << "x";
    struct Case {
        std::string name;
        std::string target;
    };
    std::vector<Case> cases = {
        { "a folder in the file's place", documents.path() },
        { "a file in the folder's place", notAFolder + "/shot.png" },
    };
    // Every write succeeds until the last bytes are flushed.
    if (std::filesystem::exists("/dev/full"))
        cases.push_back({ "a full disk", "/dev/full" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream script("wait 10\nshot " + c.target + "\nwait 10\n");
        std::ostringstream out, err;
        EXPECT_EQ(runScript(harness, script, out, err, {}), 2);
        EXPECT_EQ(err.str(), "line 2: shot cannot save " + c.target + "\n");
    }
    // Using the file as a folder must fail without altering it.
    EXPECT_EQ(testing_support::readWhole(notAFolder), "x");
}

} // namespace
} // namespace engine
