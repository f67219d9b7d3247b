// The app's two storage places: the read-only resource directory and the writable documents directory.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class Directory { Resource, Documents };

class Storage {
public:
    Storage(std::string resourceDir, std::string documentsDir);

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

private:
    std::string m_resourceDir;
    std::string m_documentsDir;
};

} // namespace engine
