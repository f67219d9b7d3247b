// The utility module on a launched app: emptying groups, files, and the diagnostic dump.
#include "app/utility.h"
#include "engine/host/runtime.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace app {
namespace {

using testing_support::TestApp;

// Runs the utility module inside a launched app with its own documents directory. Launching
// already seeds the working copy of p1maths.json there, so the file tests prepare the directory
// first, launch, and then look at what is on disk. Further tests empty display groups, read whole
// files, count open descriptors and compare the diagnostic dump line by line. Where two launches
// share a directory, the first app is destroyed before the second starts.
TEST(Utility, CleanGroupRemovesTheTopmostChildFirstAndLeavesTheGroupUsable)
{
    TestApp t;
    const engine::Display& d = t.runtime().display();
    auto group = d.newGroup();
    for (const char* name : { "first", "second", "third" })
        group->insert(d.newText(name, "Droid Sans", 12));
    const auto& children = group->children();
    // Weak pointers copied before the cleaning, since children refers to the group's live list and
    // is empty afterwards. They expire only if nothing else still owns the texts.
    std::vector<std::weak_ptr<engine::DisplayObject>> weak(children.begin(), children.end());
    t.main().utility().CleanGroup(group.get());
    EXPECT_EQ(group->numChildren(), 0u);
    for (const auto& w : weak)
        EXPECT_TRUE(w.expired()) << "a removed child is released";
    group->insert(d.newText("again", "Droid Sans", 12));
    EXPECT_EQ(group->numChildren(), 1u);
    // A null group is accepted and ignored.
    t.main().utility().CleanGroup(nullptr);
}

TEST(Utility, CleanGroupWalksFromTheLastChildToTheFirst)
{
    TestApp t;
    auto group = t.runtime().display().newGroup();
    std::vector<std::string> order;
    // Each child reports, as it is released, how many siblings are still in the group.
    struct Spy : engine::Group {
        static std::shared_ptr<Spy> make(std::vector<std::string>& log, std::string name, engine::Group& parent)
        {
            auto s = std::shared_ptr<Spy>(new Spy());
            s->m_log = &log;
            s->m_name = std::move(name);
            s->m_group = &parent;
            return s;
        }
        // Runs when the last owner lets go, which here is the group. The count shows whether the
        // child had already left the list by then.
        ~Spy() override { m_log->push_back(m_name + "@" + std::to_string(m_group->numChildren())); }
        std::vector<std::string>* m_log {};
        std::string m_name;
        // A plain pointer, because an owning one would form a cycle with the group and the child
        // would never be released.
        engine::Group* m_group {};
    };
    for (const char* name : { "a", "b", "c" })
        group->insert(Spy::make(order, name, *group));
    t.main().utility().CleanGroup(group.get());
    // c goes first and sees two siblings left, then b sees one and a sees none. Walking from the
    // front would start with a@2.
    EXPECT_EQ(order, (std::vector<std::string> { "c@2", "b@1", "a@0" }));
}

TEST(Utility, JsonFileReadsWholeFilesAndAnswersNothingForMissingOnes)
{
    TestApp t;
    const Utility& u = t.main().utility();
    // The temporary stream creates the file and closes it at once, leaving it empty.
    std::ofstream(t.documentsDir() + "/empty.json");
    // An empty file gives an empty string, which is distinct from the missing file's lack of a
    // value.
    EXPECT_EQ(u.jsonFile("empty.json", engine::Directory::Documents), std::string());
    EXPECT_FALSE(u.jsonFile("missing.json", engine::Directory::Documents).has_value());
    EXPECT_TRUE(t.console().size() == 1) << "no console line for a missing file";
    const auto shipped = u.jsonFile("p1maths.json");
    ASSERT_TRUE(shipped.has_value());
    EXPECT_EQ(*shipped, testing_support::readWhole(std::string(NUMBROOK_RESOURCE_DIR) + "/p1maths.json"));
}

TEST(Utility, SetupFileCopiesOnceAndNeverReplacesAWorkingCopy)
{
    testing_support::TempDir docs;
    const std::string working = docs.path() + "/p1maths.json";
    const std::string shipped = testing_support::readWhole(std::string(NUMBROOK_RESOURCE_DIR) + "/p1maths.json");
    {
        // The launch alone makes the copy; no setup call is needed.
        TestApp first({ "iphone-640x1136", docs.path() });
        EXPECT_EQ(testing_support::readWhole(working), shipped) << "byte for byte";
        EXPECT_TRUE(first.main().utility().check_file_exist("p1maths.json"));
        EXPECT_FALSE(first.main().utility().check_file_exist("nothing.json"));
    }
    // Contents that differ from the shipped file, so any later copying would show.
    std::ofstream(working, std::ios::trunc) << "[]";
    TestApp second({ "iphone-640x1136", docs.path() });
    // Asks once more after the second launch, which has already had its own chance to overwrite
    // the file.
    second.main().utility().setup_FILE("p1maths.json");
    EXPECT_EQ(testing_support::readWhole(working), "[]");
}

TEST(Utility, SetupFileNeverWritesThroughALinkAndNeverBlocksOnAFifo)
{
    namespace fs = std::filesystem;
    const std::string shipped = testing_support::readWhole(std::string(NUMBROOK_RESOURCE_DIR) + "/p1maths.json");
    struct Case {
        const char* name;
        std::function<void(const std::string& docs, const std::string& outside)> place;
    };
    const Case cases[] = {
        { "a dangling working-copy link",
          [](const std::string& docs, const std::string& outside) {
              // An existence check that follows links reports nothing here, and a plain write
              // would then create the target outside the documents directory.
              fs::create_symlink(outside + "/nothing.json", docs + "/p1maths.json");
          } },
        { "a working-copy link to a file elsewhere",
          [](const std::string& docs, const std::string& outside) {
              // Here the target exists, so writing through the link would overwrite the victim's
              // contents.
              fs::create_symlink(outside + "/victim.json", docs + "/p1maths.json");
          } },
        { "a link where the temporary file used to be",
          [](const std::string& docs, const std::string& outside) {
              // A predictable temporary name could be a link already; opening it for writing would
              // change the victim.
              fs::create_symlink(outside + "/victim.json", docs + "/p1maths.json.tmp");
          } },
        { "a FIFO as the working copy",
          [](const std::string& docs, const std::string&) {
              // Opening a FIFO normally waits for the other end, so a plain open would hang the
              // test instead of failing it.
              ASSERT_EQ(::mkfifo((docs + "/p1maths.json").c_str(), 0600), 0);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir docs, outside;
        std::ofstream(outside.path() + "/victim.json") << "victim";
        // Must come before the launch, which does the seeding.
        c.place(docs.path(), outside.path());
        TestApp t({ "iphone-640x1136", docs.path() });
        // The link itself is replaced by a regular file holding the shipped bytes, while its
        // target stays as it was.
        EXPECT_FALSE(fs::is_symlink(docs.path() + "/p1maths.json"));
        EXPECT_EQ(testing_support::readWhole(docs.path() + "/p1maths.json"), shipped);
        EXPECT_EQ(testing_support::readWhole(outside.path() + "/victim.json"), "victim");
        EXPECT_FALSE(fs::exists(outside.path() + "/nothing.json"));
    }
}

TEST(Utility, SetupFileLeavesNoCutCopyOnAFullDiskAndSeedsAtTheNextLaunch)
{
    testing_support::TempDir docs;
    const std::string working = docs.path() + "/p1maths.json";
    const std::string shipped = testing_support::readWhole(std::string(NUMBROOK_RESOURCE_DIR) + "/p1maths.json");
    {
        // Makes the write fail halfway through. The limit is declared before the app and so
        // outlasts it, and it ends with this block, before the second launch.
        testing_support::FileSizeLimit full(shipped.size() / 2);
        TestApp first({ "iphone-640x1136", docs.path() });
        EXPECT_FALSE(std::filesystem::exists(working));
        // Counts every entry in the directory, so a leftover under any name is found.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(docs.path()), {}), 0) << "no temporary left";
        const auto& diagnostics = first.harness().console().diagnostics();
        EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(),
                             "setup_FILE: p1maths.json could not be written to the documents directory"), 1);
    }
    // Nothing partial was left to pass for a working copy, so this launch seeds the file in full.
    TestApp second({ "iphone-640x1136", docs.path() });
    EXPECT_EQ(testing_support::readWhole(working), shipped);
}

TEST(Utility, CheckFileExistLeavesNoFileOpen)
{
    TestApp t;
    // Enough rounds that one descriptor leaked per call would far exceed the bound below, or hit
    // the process limit first.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(t.main().utility().check_file_exist("p1maths.json"));
    std::size_t open = 0;
    // Linux lists the process's open descriptors here. The listing itself holds one open, and the
    // bound leaves room for those the app keeps.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
        ++open;
    EXPECT_LT(open, 200u);
}

TEST(Utility, SystemInfoWritesTheDisplayAndDeviceInTheirFormats)
{
    TestApp t({ "ipad-768x1024" });
    t.main().utility().systemInfo();
    const auto& lines = t.console();
    const auto start = std::find(lines.begin(), lines.end(), "========= display info =========");
    // Stops here if the header is absent, because the lines after it are read by offset.
    ASSERT_NE(start, lines.end());
    const std::vector<std::string> display(start, start + 7);
    EXPECT_EQ(display[1], "pixel: 768x1024, ratio: 1.33");
    EXPECT_EQ(display[2], "content: 360x480, ratio: 1.33");
    EXPECT_EQ(display[3], "actual: 360x480");
    // 360 / 768 and 480 / 1024 are both 0.46875, printed with two decimals.
    EXPECT_EQ(display[4], "scale: (0.47, 0.47)");
    EXPECT_EQ(display[5], "origin: (0, 0)");
    EXPECT_EQ(display[6], "-------- device info --------");
    EXPECT_EQ(start[7], "model: iPad");
    EXPECT_EQ(start[8], "platform: iOS");
    // Offsets count from the first device line, which is the seventh after the header. Adding or
    // removing a line in the dump shifts every later one.
    EXPECT_EQ(start[7 + 17], "androidDisplayApproximateDpi: nil");
    EXPECT_EQ(start[7 + 21], "--------- language ----------");
    // The key must match the dump letter for letter, including its spelling.
    EXPECT_EQ(start[7 + 23], "locale.idettifier: en_US");
    EXPECT_EQ(start[7 + 26], "===============================");
}

TEST(Utility, SystemInfoShowsTheBandsOfALetterboxedScreen)
{
    TestApp t({ "android-1080x1920" });
    t.main().utility().systemInfo();
    const auto& lines = t.console();
    // Searched for by content, not by position. The ratio is height over width: 570 / 320 is 1.78.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "content: 320x570, ratio: 1.78"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "iosAdvertisingIdentifier: nil"), lines.end());
}

} // namespace
} // namespace app
