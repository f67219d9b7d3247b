// The folder of static files that numbrook-server --web serves at /: a request path resolves to a regular
// file inside the folder or to nothing, whatever dots, escapes or links it carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

class StaticSite {
public:
    struct File {
        std::string path;  // Absolute, with every link resolved; inside the folder.
        std::string contentType;
        std::uint64_t size { 0 };
        std::int64_t modifiedNs { 0 };  // Last modified, in nanoseconds since the epoch.
    };

    // The site of a folder, or nothing with a reason when it is not a readable folder.
    static std::optional<StaticSite> open(const std::string& dir, std::string& error);

    // The file for a decoded request path ("/" and folders give their index.html). Nothing for a path with
    // a NUL, a "." or ".." segment, or one that leads, through links or not, outside the folder or to
    // anything but a regular file.
    std::optional<File> resolve(const std::string& decodedPath) const;

    // The compressed copy of `file` beside it (`suffix` ".br" or ".gz"), when there is one inside the folder
    // that is not older than the file; a stale one would send what the file no longer says.
    std::optional<File> variant(const File& file, const std::string& suffix) const;

    // Copies every file the site would serve into `dir`, keeping the layout, its compressed copies included.
    bool exportTo(const std::string& dir, std::vector<std::string>& written, std::string& error) const;

    const std::string& root() const { return m_root; }

    // The Content-Type for a file name, by its extension.
    static std::string contentTypeFor(const std::string& name);

    // True for a name that carries its content's hash: a '.' and 8 or more hex digits just before the
    // extension ("numbrook.3fa9c2d1.wasm"). Such a file never changes, so it may be cached for good.
    static bool isContentNamed(const std::string& name);

    // A validator that changes with the file's size, time or coding ("" for none).
    static std::string entityTag(const File& file, const std::string& coding);

private:
    explicit StaticSite(std::string root) : m_root(std::move(root)) {}

    std::optional<File> fileAt(const std::string& candidate, int folderDepth) const;

    std::string m_root;  // Absolute and resolved, without a trailing slash.
};

} // namespace server
