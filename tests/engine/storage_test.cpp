// Whole-file storage: reads, writes, the atomic replace, and the read-only resources.
#include "engine/storage/storage.h"
#include "engine/core/console.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace engine {
namespace {

class StorageTest : public ::testing::Test {
protected:
    testing_support::TempDir resources;
    testing_support::TempDir documents;
    Storage storage { resources.path(), documents.path() };
};

TEST_F(StorageTest, ReadsWholeFilesAndSaysNothingForMissingOnes)
{
    std::ofstream(resources.path() + "/a.txt", std::ios::binary) << std::string("x\0y", 3);
    std::ofstream(resources.path() + "/empty.txt");
    EXPECT_EQ(storage.readFile(Directory::Resource, "a.txt"), std::string("x\0y", 3));
    EXPECT_EQ(storage.readFile(Directory::Resource, "empty.txt"), std::string());
    EXPECT_FALSE(storage.readFile(Directory::Resource, "missing.txt").has_value());
    EXPECT_FALSE(storage.canOpen(Directory::Documents, "a.txt"));
}

TEST_F(StorageTest, TheResourceDirectoryIsNeverWritten)
{
    EXPECT_FALSE(storage.writeFile(Directory::Resource, "a.txt", "new"));
    EXPECT_FALSE(storage.replaceFile(Directory::Resource, "a.txt", "new"));
    EXPECT_FALSE(std::filesystem::exists(resources.path() + "/a.txt"));
}

TEST_F(StorageTest, ReplaceSwapsTheWholeFileAndLeavesNoTemporaryBehind)
{
    ASSERT_TRUE(storage.writeFile(Directory::Documents, "q.json", "old"));
    ASSERT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "[1,2,3]"));
    EXPECT_EQ(storage.readFile(Directory::Documents, "q.json"), "[1,2,3]");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1);
}

TEST_F(StorageTest, AReplaceThatCannotWriteLeavesTheOldContent)
{
    ASSERT_TRUE(storage.writeFile(Directory::Documents, "q.json", "old"));
    {
        // A full disk, as far as this process can tell.
        testing_support::FileSizeLimit full(2);
        EXPECT_FALSE(storage.replaceFile(Directory::Documents, "q.json", "new"));
    }
    EXPECT_EQ(storage.readFile(Directory::Documents, "q.json"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1) << "no temporary left";
}

TEST_F(StorageTest, WritesNeverFollowALink)
{
    namespace fs = std::filesystem;
    testing_support::TempDir outside;
    const std::string victim = outside.path() + "/victim.txt";
    std::ofstream(victim) << "victim";
    struct Case {
        const char* name;
        std::string linkName;  // Pre-placed in the documents directory, pointing at `target`.
        std::string target;
    };
    const Case cases[] = {
        { "a link in the temporary file's old place", "q.json.tmp", victim },
        { "a link as the target", "q.json", victim },
        { "a dangling link as the target", "q.json", outside.path() + "/nothing.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(documents.path()))
            fs::remove(e.path());
        fs::create_symlink(c.target, documents.path() + "/" + c.linkName);
        ASSERT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "new"));
        EXPECT_EQ(testing_support::readWhole(victim), "victim");
        EXPECT_FALSE(fs::exists(outside.path() + "/nothing.txt"));
        EXPECT_FALSE(fs::is_symlink(documents.path() + "/q.json"));
        EXPECT_EQ(storage.readFile(Directory::Documents, "q.json"), "new");
    }
    // A directory in a temporary file's old place no longer stops the write.
    fs::create_directory(documents.path() + "/q.json.tmp");
    EXPECT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "newer"));
    EXPECT_TRUE(fs::is_directory(documents.path() + "/q.json.tmp"));
}

TEST_F(StorageTest, ReadsOnlyRegularFilesWithinTheirBoundEachRefusalWithOneDiagnostic)
{
    namespace fs = std::filesystem;
    Console console(Echo::Off);
    const Storage watched(resources.path(), documents.path(), &console);
    std::ofstream(documents.path() + "/ten.txt") << "0123456789";
    std::ofstream(resources.path() + "/shipped.txt") << "shipped";
    fs::create_symlink("/dev/zero", documents.path() + "/zero.json");
    fs::create_symlink(resources.path() + "/shipped.txt", documents.path() + "/link.json");
    fs::create_symlink("/dev/zero", resources.path() + "/zero.json");
    ASSERT_EQ(::mkfifo((documents.path() + "/fifo.json").c_str(), 0600), 0);
    fs::create_directory(documents.path() + "/folder.json");
    struct Case {
        Directory dir;
        const char* name;
        std::size_t maxBytes;
        std::optional<std::string> content;
        std::string diagnostic;  // After "storage: <path>: "; empty: none.
        bool opens;              // What canOpen answers.
    };
    const Case cases[] = {
        { Directory::Documents, "ten.txt", 10, "0123456789", "", true },
        { Directory::Documents, "ten.txt", 9, std::nullopt, "10 bytes, more than the 9 read for it", true },
        { Directory::Documents, "missing.txt", 10, std::nullopt, "", false },
        { Directory::Documents, "zero.json", 10, std::nullopt, "a link, not followed", false },
        { Directory::Documents, "link.json", 10, std::nullopt, "a link, not followed", false },
        { Directory::Resource, "zero.json", 10, std::nullopt, "not a regular file, not read", false },
        { Directory::Documents, "fifo.json", 10, std::nullopt, "not a regular file, not read", false },
        { Directory::Documents, "folder.json", 10, std::nullopt, "not a regular file, not read", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = console.diagnostics().size();
        EXPECT_EQ(watched.readFile(c.dir, c.name, c.maxBytes), c.content);
        if (c.diagnostic.empty()) {
            EXPECT_EQ(console.diagnostics().size(), before);
        } else {
            ASSERT_EQ(console.diagnostics().size(), before + 1);
            EXPECT_EQ(console.diagnostics().back(), "storage: " + watched.path(c.dir, c.name) + ": " + c.diagnostic);
        }
        EXPECT_EQ(watched.canOpen(c.dir, c.name), c.opens);
    }
}

} // namespace
} // namespace engine
