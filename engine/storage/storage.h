// The app's two storage places: the read-only resource directory and the writable documents directory.
// Reads take regular files only, up to a bound; writes are all or nothing and never go through a link.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class Console;

enum class Directory { Resource, Documents };

// Stores the documents directory's latest changes for good where a written file is not yet durable
// (a browser keeps its files in memory until they are copied to its storage), then calls onDone.
using PersistDocuments = std::function<void(std::function<void(bool stored)> onDone)>;

class Storage {
public:
    // The bound of a read that names none: more than any settings or theme file needs.
    static constexpr std::size_t kDefaultMaxBytes = 1024 * 1024;

    // Refusals are reported as diagnostics on `console`, when there is one.
    Storage(std::string resourceDir, std::string documentsDir, Console* console = nullptr, PersistDocuments persist = {});

    const std::string& resourceDir() const { return m_resourceDir; }
    const std::string& documentsDir() const { return m_documentsDir; }
    std::string path(Directory dir, const std::string& name) const;

    // The whole file, or nothing when it cannot be opened for reading. A link in the documents directory,
    // anything but a regular file (a folder, a FIFO, a device) and a file over `maxBytes` are refused,
    // each with one diagnostic; a file that is simply missing says nothing.
    std::optional<std::string> readFile(Directory dir, const std::string& name,
                                        std::size_t maxBytes = kDefaultMaxBytes) const;
    // True when the file is a regular file that opens for reading; it is closed again at once.
    bool canOpen(Directory dir, const std::string& name) const;
    // Writes `data` as the whole file, creating it or replacing it as replaceFile does.
    bool writeFile(Directory dir, const std::string& name, const std::string& data) const;
    // Writes a temporary file of a fresh name beside the target, created exclusively and never through a
    // link, flushes it to disk and renames it over the target, so that the target holds either its old or
    // its new content, never a part. A link in the target's place is replaced, not followed. False leaves
    // the target untouched. Temporary files that killed writes of the target left are removed first, unless
    // another write (of this app or another copy of it) holds the folder. The resource directory is never written.
    bool replaceFile(Directory dir, const std::string& name, const std::string& data) const;
    // onDone(true) once what was written to the documents directory will outlive the app: at once
    // where files are durable when written, later where the platform stores them on its own time.
    void persistDocuments(std::function<void(bool stored)> onDone) const;

private:
    void refuse(const std::string& path, const std::string& why) const;

    std::string m_resourceDir;
    std::string m_documentsDir;
    Console* m_console;
    PersistDocuments m_persist;
};

} // namespace engine
