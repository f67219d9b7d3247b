// Whole-file reads and writes with the C library, and an atomic replace with POSIX calls.
#include "engine/storage/storage.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

Storage::Storage(std::string resourceDir, std::string documentsDir)
    : m_resourceDir(std::move(resourceDir)), m_documentsDir(std::move(documentsDir))
{
}

std::string Storage::path(Directory dir, const std::string& name) const
{
    return (dir == Directory::Resource ? m_resourceDir : m_documentsDir) + "/" + name;
}

std::optional<std::string> Storage::readFile(Directory dir, const std::string& name) const
{
    std::FILE* f = std::fopen(path(dir, name).c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string data;
    char buffer[16384];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return data;
}

bool Storage::canOpen(Directory dir, const std::string& name) const
{
    std::FILE* f = std::fopen(path(dir, name).c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool Storage::writeFile(Directory dir, const std::string& name, const std::string& data) const
{
    if (dir == Directory::Resource)
        return false;
    std::FILE* f = std::fopen(path(dir, name).c_str(), "wb");
    if (!f)
        return false;
    const bool wrote = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    const bool closed = std::fclose(f) == 0;
    return wrote && closed;
}

namespace {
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
} // namespace

bool Storage::replaceFile(Directory dir, const std::string& name, const std::string& data) const
{
    if (dir == Directory::Resource)
        return false;
    const std::string target = path(dir, name);
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // Make the rename itself durable; only the documents folder gets here.
    const int dirFd = ::open(m_documentsDir.c_str(), O_RDONLY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace engine
