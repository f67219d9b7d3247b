// Whole-file reads and writes with POSIX calls: regular files only, bounded reads, exclusive temporary
// files and an atomic rename. A write holds a lock on the documents folder, so that one app sweeping up
// temporary files never takes another's that is still being written.
#include "engine/storage/storage.h"

#include "engine/core/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace engine {

namespace {

// Opens for reading without ever blocking (a FIFO with no writer would) and, in the documents directory,
// without following a link. -1 with errno when it does not open.
int openForReading(const std::string& path, Directory dir)
{
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (dir == Directory::Documents)
        flags |= O_NOFOLLOW;
    return ::open(path.c_str(), flags);
}

bool writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string freshSuffix()
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::random_device device;
    std::string s(8, '0');
    for (char& c : s)
        c = kDigits[device() % 36];
    return s;
}

// Temporary files that a killed write left behind, named as replaceFile names them. Only to be called
// with the folder held exclusively: then no live write owns any of them.
void removeLeftovers(const std::string& dirPath, const std::string& name)
{
    DIR* d = ::opendir(dirPath.c_str());
    if (!d)
        return;
    const std::string prefix = name + ".tmp.";
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.size() == prefix.size() + 8 && entry.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(d), entry.c_str(), 0);
    }
    ::closedir(d);
}

// Another app's sweep holds the folder for as long as a look through it takes. One that is stopped mid-sweep
// must not stop this write for good: after a quarter of a second it goes ahead without the lock.
void holdShared(int dirFd)
{
    constexpr int kTries = 250;
    const timespec pause { 0, 1000000 };
    for (int i = 0; i < kTries; ++i) {
        if (::flock(dirFd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            return;
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

Storage::Storage(std::string resourceDir, std::string documentsDir, Console* console, PersistDocuments persist)
    : m_resourceDir(std::move(resourceDir))
    , m_documentsDir(std::move(documentsDir))
    , m_console(console)
    , m_persist(std::move(persist))
{
}

void Storage::persistDocuments(std::function<void(bool stored)> onDone) const
{
    if (m_persist)
        m_persist(std::move(onDone));
    else if (onDone)
        onDone(true);
}

std::string Storage::path(Directory dir, const std::string& name) const
{
    return (dir == Directory::Resource ? m_resourceDir : m_documentsDir) + "/" + name;
}

void Storage::refuse(const std::string& path, const std::string& why) const
{
    if (m_console)
        m_console->diagnostic("storage: " + path + ": " + why);
}

std::optional<std::string> Storage::readFile(Directory dir, const std::string& name, std::size_t maxBytes) const
{
    const std::string p = path(dir, name);
    const int fd = openForReading(p, dir);
    if (fd < 0) {
        if (errno == ELOOP)
            refuse(p, "a link, not followed");
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        refuse(p, "not a regular file, not read");
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        refuse(p, std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " read for it");
    } else {
        // The size is a hint: a file that grows while it is read is still held to the bound.
        std::string data(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        bool failed = false;
        for (;;) {
            if (done == data.size()) {
                if (data.size() > maxBytes)
                    break;
                data.resize(std::min(maxBytes + 1, data.size() + 65536));
            }
            const ssize_t n = ::read(fd, &data[done], data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        data.resize(done);
        if (done > maxBytes)
            refuse(p, "more than the " + std::to_string(maxBytes) + " bytes read for it");
        else if (!failed)
            out = std::move(data);
    }
    ::close(fd);
    return out;
}

bool Storage::canOpen(Directory dir, const std::string& name) const
{
    const int fd = openForReading(path(dir, name), dir);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool Storage::writeFile(Directory dir, const std::string& name, const std::string& data) const
{
    return replaceFile(dir, name, data);
}

bool Storage::replaceFile(Directory dir, const std::string& name, const std::string& data) const
{
    if (dir == Directory::Resource)
        return false;
    const std::string target = path(dir, name);
    // Every write holds the folder shared from before its temporary file exists until it is renamed; a
    // lock ends with the process that holds it. So the folder held exclusively means that each temporary
    // file in it was left by a write that is over, and one that is held by another app is left alone
    // until a later write. Locks on a folder's descriptor hold across processes and between descriptors
    // of one process alike; where the platform has one app per folder (a browser) the lock always succeeds.
    const int dirFd = ::open(m_documentsDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0)
            removeLeftovers(m_documentsDir, name);
        holdShared(dirFd);
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + ".tmp." + freshSuffix();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0;
    if (ok) {
        ok = writeAll(fd, data) && ::fsync(fd) == 0;
        // rename() replaces a link in the target's place; it never writes where the link points.
        if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) {
            ::unlink(temp.c_str());
            ok = false;
        }
    }
    if (dirFd >= 0) {
        // Make the rename itself durable; closing the folder lets go of it.
        if (ok)
            ::fsync(dirFd);
        ::close(dirFd);
    }
    return ok;
}

} // namespace engine
