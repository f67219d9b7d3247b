// The app's two storage places: the read-only resource directory and the writable documents directory.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class Directory { Resource, Documents };

// Stores the documents directory's latest changes for good where a written file is not yet durable
// (a browser keeps its files in memory until they are copied to its storage), then calls onDone.
using PersistDocuments = std::function<void(std::function<void(bool stored)> onDone)>;

class Storage {
public:
    Storage(std::string resourceDir, std::string documentsDir, PersistDocuments persist = {});

    const std::string& resourceDir() const { return m_resourceDir; }
    const std::string& documentsDir() const { return m_documentsDir; }
    std::string path(Directory dir, const std::string& name) const;

    // The whole file, or nothing when it cannot be opened for reading.
    std::optional<std::string> readFile(Directory dir, const std::string& name) const;
    // True when the file opens for reading; it is closed again at once.
    bool canOpen(Directory dir, const std::string& name) const;
    // Creates or empties the file and writes `data`. The resource directory is never written.
    bool writeFile(Directory dir, const std::string& name, const std::string& data) const;
    // Writes a temporary file beside the target, flushes it to disk and renames it over the target,
    // so that the target holds either its old or its new content, never a part. False leaves it untouched.
    bool replaceFile(Directory dir, const std::string& name, const std::string& data) const;
    // onDone(true) once what was written to the documents directory will outlive the app: at once
    // where files are durable when written, later where the platform stores them on its own time.
    void persistDocuments(std::function<void(bool stored)> onDone) const;

private:
    std::string m_resourceDir;
    std::string m_documentsDir;
    PersistDocuments m_persist;
};

} // namespace engine
