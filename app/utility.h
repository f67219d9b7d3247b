// General operations that start-up and the quiz screens share: emptying a group, reading and seeding files,
// and a diagnostic dump of the display and the device.
#pragma once

#include "engine/storage/storage.h"

#include <cstddef>
#include <optional>
#include <string>

namespace engine {
class Console;
class ContentArea;
class Device;
class Group;
}

namespace app {

class Utility {
public:
    // The files it reads and seeds, the console it reports to, and what systemInfo describes.
    Utility(const engine::Storage& storage, engine::Console& console, const engine::ContentArea& content,
            const engine::Device& device)
        : m_storage(storage), m_console(console), m_content(content), m_device(device) {}

    // Removes every child of the group, topmost first; the group stays, empty. Without a group, nothing happens.
    void CleanGroup(engine::Group* group) const;
    // The largest shipped file that setup_FILE copies.
    static constexpr std::size_t kMaxSeedBytes = 64 * 1024 * 1024;

    // The whole file as text, or nothing (silently) when it cannot be opened. What is not a regular file,
    // or is larger than `maxBytes`, is refused with one diagnostic.
    std::optional<std::string> jsonFile(const std::string& name, engine::Directory dir = engine::Directory::Resource,
                                        std::size_t maxBytes = engine::Storage::kDefaultMaxBytes) const;
    // Copies the shipped file into the documents directory, byte for byte, unless a copy is already there.
    // The copy is written whole or not at all, and a link in its place is replaced, never written through.
    void setup_FILE(const std::string& name) const;
    // True when the file is in the documents directory and opens for reading.
    bool check_file_exist(const std::string& name) const;
    // Writes the display and device diagnostics to the console.
    void systemInfo() const;

private:
    const engine::Storage& m_storage;
    engine::Console& m_console;
    const engine::ContentArea& m_content;
    const engine::Device& m_device;
};

} // namespace app
