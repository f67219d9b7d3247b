// Whole-file storage: reads, writes, the atomic replace, and the read-only resources.
#include "engine/storage/storage.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    // A directory in the temporary file's place makes the write fail.
    std::filesystem::create_directory(documents.path() + "/q.json.tmp");
    EXPECT_FALSE(storage.replaceFile(Directory::Documents, "q.json", "new"));
    EXPECT_EQ(storage.readFile(Directory::Documents, "q.json"), "old");
}

} // namespace
} // namespace engine
