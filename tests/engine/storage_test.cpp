// Whole-file storage: reads, writes, the atomic replace, and the read-only resources.
#include "engine/storage/storage.h"
#include "engine/core/console.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

// Runs Storage on real temporary directories and checks both its answers and what is left on disk.
// Reads may come from either directory, while writes succeed only in the documents one.
// replaceFile works through a temporary file in the same folder, so many tests count the folder's
// entries or plant something under a temporary name beforehand. Locks on the folder decide whether
// temporary files left by others may be removed, which the tests exercise with a lock held by hand
// and with several processes writing at once.
class StorageTest : public ::testing::Test {
protected:
    testing_support::TempDir resources;
    testing_support::TempDir documents;
    // Must stay below the two directories: members are initialised in order of declaration, and
    // this one takes their paths.
    Storage storage { resources.path(), documents.path() };
};

TEST_F(StorageTest, ReadsWholeFilesAndSaysNothingForMissingOnes)
{
    // The explicit length keeps the NUL and the byte after it; without it the literal would end at
    // "x". The unnamed stream closes at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(resources.path() + "/a.txt", std::ios::binary) << std::string("x\0y", 3);
    std::ofstream(resources.path() + "/empty.txt");
    EXPECT_EQ(storage.readFile(Directory::Resource, "a.txt"), std::string("x\0y", 3));
    // An empty file gives an empty string, which is distinct from the missing value that a missing
    // file gives.
    EXPECT_EQ(storage.readFile(Directory::Resource, "empty.txt"), std::string());
    EXPECT_FALSE(storage.readFile(Directory::Resource, "missing.txt").has_value());
    // The file exists among the resources only, so one directory does not stand in for the other.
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
    // Counts the folder's entries: 1 means q.json alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1);
}

TEST_F(StorageTest, AReplaceThatCannotWriteLeavesTheOldContent)
{
    // Written before the limit is set. The limit lives only in the inner block, so the checks
    // after it run without it.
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
        // Each case starts from an empty folder. Removing a link removes the link itself and not
        // the file it points to.
        for (const auto& e : fs::directory_iterator(documents.path()))
            fs::remove(e.path());
        fs::create_symlink(c.target, documents.path() + "/" + c.linkName);
        ASSERT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "new"));
        // Had the write gone through the link, this file would now hold "new".
        EXPECT_EQ(testing_support::readWhole(victim), "victim");
        // A write through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(outside.path() + "/nothing.txt"));
        // The link in the target's place gives way to a regular file.
        EXPECT_FALSE(fs::is_symlink(documents.path() + "/q.json"));
        EXPECT_EQ(storage.readFile(Directory::Documents, "q.json"), "new");
    }
    // A directory in a temporary file's old place no longer stops the write.
    fs::create_directory(documents.path() + "/q.json.tmp");
    EXPECT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "newer"));
    EXPECT_TRUE(fs::is_directory(documents.path() + "/q.json.tmp"));
}

TEST_F(StorageTest, TemporaryFilesAreSweptOnlyWhenNoOtherWriteHoldsTheFolder)
{
    namespace fs = std::filesystem;
    // A file as a killed write would leave it: under a temporary name, with its content cut off.
    const std::string leftover = documents.path() + "/q.json.tmp.k1lled00";
    std::ofstream(leftover) << "[1,";
    // Another app in the middle of a write holds the folder shared; one stopped in the middle of a sweep
    // holds it exclusively, which must not stop the write for good.
    for (int lock : { LOCK_SH, LOCK_EX }) {
        SCOPED_TRACE(lock == LOCK_SH ? "a write" : "a sweep");
        // An flock lock belongs to the open file description, not to the process. A separate open
        // here therefore conflicts with the store's own lock as another app's would, although both
        // are in one process.
        const int held = ::open(documents.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, lock), 0);
        // The write has to succeed under either lock; only the sweep is given up.
        EXPECT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "first"));
        EXPECT_TRUE(fs::exists(leftover)) << "another write's temporary file was taken";
        ::close(held);
    }
    // Closing the descriptor released the lock, so the same call now also removes the leftover.
    ASSERT_TRUE(storage.replaceFile(Directory::Documents, "q.json", "second"));
    EXPECT_FALSE(fs::exists(leftover)) << "a killed write's temporary file stays";
    EXPECT_EQ(storage.readFile(Directory::Documents, "q.json"), "second");
}

// Each child process writes the file `writes` times as soon as the parent lets them all go; its exit code is
// the number of writes that failed.
TEST_F(StorageTest, AppsWritingOneFolderAtOnceLoseNoWrite)
{
    namespace fs = std::filesystem;
    // Chosen with the exit code in mind, which carries only eight bits: up to 100 failures fit,
    // and 101 is left to mean that the child was not released properly.
    constexpr int kWrites = 100;
    for (int apps : { 2, 3 }) {
        SCOPED_TRACE(std::to_string(apps) + " apps");
        int go[2];
        // Serves as a starting gate. Nothing is ever written to it; the children wait for its end.
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int a = 0; a < apps; ++a) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char byte = 0;
                // The read returns 0 only once every copy of the write end is closed. That is why
                // each child closes its own first: otherwise it would wait for itself for ever.
                const bool released = ::read(go[0], &byte, 1) == 0;
                // Each app has its own store, as a process of its own would.
                const Storage own(resources.path(), documents.path());
                // The child ends with _exit, which runs no destructors, so it does not delete the
                // temporary directories that the parent still uses.
                int failed = 0;
                for (int w = 0; w < kWrites; ++w)
                    failed += own.replaceFile(Directory::Documents, "q.json", std::to_string(a) + ":" + std::to_string(w))
                        ? 0 : 1;
                ::_exit(released ? std::min(failed, 100) : 101);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);  // The end of the pipe lets every child go at once.
        int lost = 0;
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // A child killed by a signal has no exit code to count, so that ends the test here.
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 101);
            lost += WEXITSTATUS(status);
        }
        EXPECT_EQ(lost, 0) << "writes lost of " << apps * kWrites;
        // Each app writes its numbers in rising order, so whichever write came last overall must
        // be some app's final one. With two apps that is "0:99" or "1:99".
        std::set<std::string> last;
        for (int a = 0; a < apps; ++a)
            last.insert(std::to_string(a) + ":" + std::to_string(kWrites - 1));
        // An unreadable file becomes "", which is not in the set, so it fails as well.
        EXPECT_EQ(last.count(storage.readFile(Directory::Documents, "q.json").value_or("")), 1u);
        EXPECT_EQ(std::distance(fs::directory_iterator(documents.path()), {}), 1) << "no temporary left";
    }
}

TEST_F(StorageTest, ReadsOnlyRegularFilesWithinTheirBoundEachRefusalWithOneDiagnostic)
{
    namespace fs = std::filesystem;
    Console console(Echo::Off);
    // A store of its own, because the fixture's one is made without a console.
    const Storage watched(resources.path(), documents.path(), &console);
    std::ofstream(documents.path() + "/ten.txt") << "0123456789";
    std::ofstream(resources.path() + "/shipped.txt") << "shipped";
    // /dev/zero never ends, so a reader that followed this link could not finish by reaching the
    // end of the file.
    fs::create_symlink("/dev/zero", documents.path() + "/zero.json");
    fs::create_symlink(resources.path() + "/shipped.txt", documents.path() + "/link.json");
    fs::create_symlink("/dev/zero", resources.path() + "/zero.json");
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang the test.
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
    // The bound is inclusive: ten bytes are read with a limit of 10 and refused with 9. canOpen
    // does not look at the size and says yes both times. A missing file is an ordinary answer and
    // gives no diagnostic. In the documents directory a link is refused even when it leads to a
    // regular file, whereas among the resources it is what the link leads to that gets refused.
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
        // Asked after the diagnostics were counted, so the count covers readFile alone.
        EXPECT_EQ(watched.canOpen(c.dir, c.name), c.opens);
    }
}

} // namespace
} // namespace engine
