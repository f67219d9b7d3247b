// Resolving request paths inside the site folder, and copying the site for an export.
#include "tools/server/static_site.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace server {

namespace fs = std::filesystem;

namespace {

// The folder itself and what lies below it; "/srv/site" must not take "/srv/site-old/x".
bool isInside(const std::string& path, const std::string& root)
{
    // An empty `root` stands for "/": comparing zero characters succeeds and `path[0]` is the
    // slash, so every absolute path counts as inside. The size test comes first so that
    // `path[root.size()]` is a real character of the path.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0
                            && path[root.size()] == '/');
}

// Every link resolved, or nothing when the path does not exist.
std::optional<std::string> resolvedPath(const std::string& path)
{
    // With a null buffer realpath allocates the result itself, so it is copied and then released
    // with free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

} // namespace

std::optional<StaticSite> StaticSite::open(const std::string& dir, std::string& error)
{
    const auto root = resolvedPath(dir);
    struct stat info {};
    // The order matters: `root` is dereferenced only once it is known to hold a path.
    if (!root || ::stat(root->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = dir + ": not a folder";
        return std::nullopt;
    }
    // realpath gives "/" for the root folder alone; every other result has no trailing slash.
    return StaticSite(*root == "/" ? std::string() : *root);
}

std::string StaticSite::contentTypeFor(const std::string& name)
{
    static const std::map<std::string, std::string> kTypes = {
        { ".html", "text/html; charset=utf-8" },
        { ".htm", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".mjs", "text/javascript; charset=utf-8" },
        { ".wasm", "application/wasm" },
        { ".data", "application/octet-stream" },
        { ".json", "application/json" },
        { ".webmanifest", "application/manifest+json" },
        { ".css", "text/css; charset=utf-8" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".svg", "image/svg+xml" },
        { ".ico", "image/x-icon" },
        { ".ttf", "font/ttf" },
        { ".otf", "font/otf" },
        { ".woff", "font/woff" },
        { ".woff2", "font/woff2" },
        { ".mp3", "audio/mpeg" },
        { ".ogg", "audio/ogg" },
        { ".wav", "audio/wav" },
    };
    const auto dot = name.rfind('.');
    // A slash after the last dot means the dot belongs to a folder: "/v1.2/readme" has no
    // extension.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return "application/octet-stream";
    std::string extension = name.substr(dot);
    // Lowercased to match the table's keys, so "LOGO.PNG" is found as ".png". The lambda takes
    // unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = kTypes.find(extension);
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

std::optional<StaticSite::File> StaticSite::resolve(const std::string& decodedPath) const
{
    // A NUL would end the string early at `c_str()`, so the path looked up would be shorter than
    // the one checked here.
    if (decodedPath.empty() || decodedPath.front() != '/' || decodedPath.find('\0') != std::string::npos)
        return std::nullopt;
    // Each segment is checked before it comes near the file system; empty ones ("//") are skipped.
    std::string candidate = m_root;
    std::size_t start = 1;
    // `<=` lets `start` equal the size, where substr gives an empty segment. For "/a//b" the
    // segments are "a", "" and "b", giving the root plus "/a/b"; for "/" the candidate is the root
    // itself.
    while (start <= decodedPath.size()) {
        std::size_t end = decodedPath.find('/', start);
        if (end == std::string::npos)
            end = decodedPath.size();
        const std::string segment = decodedPath.substr(start, end - start);
        if (segment == "." || segment == "..")
            return std::nullopt;
        if (!segment.empty())
            candidate += "/" + segment;
        start = end + 1;
    }
    return fileAt(candidate, 0);
}

std::optional<StaticSite::File> StaticSite::fileAt(const std::string& candidate, int folderDepth) const
{
    // The resolved path decides, so a link that leads out of the folder leads nowhere.
    const auto resolved = resolvedPath(candidate.empty() ? "/" : candidate);
    if (!resolved || !isInside(*resolved, m_root.empty() ? "" : m_root))
        return std::nullopt;
    struct stat info {};
    if (::stat(resolved->c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode)) {
        // A folder is served as its index.html, never as a listing.
        if (folderDepth > 0)
            return std::nullopt;
        // Going through `fileAt` again puts index.html through the same link and inside checks as
        // a directly requested file.
        return fileAt(*resolved + "/index.html", folderDepth + 1);
    }
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    // The seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
    // type.
    return File { *resolved, contentTypeFor(*resolved), static_cast<std::uint64_t>(info.st_size),
                  static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
}

std::optional<StaticSite::File> StaticSite::variant(const File& file, const std::string& suffix) const
{
    // Depth 1 makes a folder with the suffixed name count as no variant, instead of answering with
    // its index.html. Equal times are accepted below.
    auto found = fileAt(file.path + suffix, 1);
    if (!found || found->modifiedNs < file.modifiedNs)
        return std::nullopt;
    // The type describes the content once decoded; by its own name, "app.js.gz" would get
    // application/octet-stream.
    found->contentType = file.contentType;
    return found;
}

bool StaticSite::isContentNamed(const std::string& name)
{
    const auto slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto extension = base.rfind('.');
    // Rejecting a dot at position 0 also keeps `extension - 1` below from wrapping around.
    if (extension == std::string::npos || extension == 0 || extension + 1 == base.size())
        return false;
    const auto hash = base.rfind('.', extension - 1);
    // In "numbrook.3fa9c2d1.wasm" the dots are at 8 and 17, so 17 - 8 - 1 = 8 characters lie
    // between them, just enough.
    if (hash == std::string::npos || extension - hash - 1 < 8)
        return false;
    return std::all_of(base.begin() + static_cast<std::ptrdiff_t>(hash) + 1,
                       base.begin() + static_cast<std::ptrdiff_t>(extension),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string StaticSite::entityTag(const File& file, const std::string& coding)
{
    char tag[64];
    // The closing quote is added after the coding: size 255, time 16 and "gz" give "ff-10-gz" in
    // quotes. Two 64-bit values need at most 32 hex digits, so the buffer suffices.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx", static_cast<unsigned long long>(file.size),
                  static_cast<unsigned long long>(file.modifiedNs));
    return std::string(tag) + (coding.empty() ? "" : "-" + coding) + "\"";
}

bool StaticSite::exportTo(const std::string& dir, std::vector<std::string>& written, std::string& error) const
{
    const std::string root = m_root.empty() ? "/" : m_root;
    std::error_code ec;
    // An export inside the site would be taken into the next export, and so on.
    const std::string target = fs::weakly_canonical(fs::absolute(dir), ec).string();
    if (ec || isInside(target, m_root)) {
        error = dir + ": the export folder must lie outside the site " + root;
        return false;
    }
    std::vector<std::string> relatives;
    // A failed step also ends the loop, so `ec` is tested afterwards to tell an error from a
    // finished listing.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = fs::path(it->path()).lexically_relative(root).generic_string();
        // Only what a request could be answered with: links that lead out of the folder are left behind.
        const auto file = resolve("/" + relative);
        // `resolve` answers for a folder with its index.html, so folders are excluded here; that
        // index.html arrives as an entry of its own.
        if (file && !it->is_directory())
            relatives.push_back(relative);
    }
    if (ec) {
        error = root + ": cannot be listed (" + ec.message() + ")";
        return false;
    }
    // Directory order is unspecified; sorting makes the copying order and `written` repeatable.
    std::sort(relatives.begin(), relatives.end());
    for (const auto& relative : relatives) {
        const fs::path target = fs::path(dir) / relative;
        fs::create_directories(target.parent_path(), ec);
        // The source is the resolved path, so a link inside the site becomes an ordinary file
        // under the link's name.
        if (!ec)
            fs::copy_file(resolve("/" + relative)->path, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = target.string() + ": cannot be written (" + ec.message() + ")";
            return false;
        }
        // Appended only after a successful copy, so after a failure `written` still names the
        // files already copied.
        written.push_back(target.string());
    }
    return true;
}

} // namespace server
