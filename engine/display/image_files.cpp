// Variant lookup with a cache, and PNG header and SVG root readers so sizes are known without drawing pictures.
#include "engine/display/image_files.h"

#include "engine/core/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

// Turns an image name into a path to draw from, and separately into a size. The path comes from
// the first candidate that the storage can open, then from the SVG source, and is remembered per
// name; resolveToDraw adds a report on top of that. The size comes straight from the head of the
// plain PNG or its SVG, with no cache and no picture decoded.
std::optional<std::string> ImageFiles::resolve(const std::string& file) const
{
    auto it = m_resolved.find(file);
    if (it != m_resolved.end())
        return it->second;
    std::optional<std::string> found;
    for (const std::string& candidate : m_content.variantCandidates(file)) {
        if (m_storage.canOpen(Directory::Resource, candidate)) {
            found = m_storage.path(Directory::Resource, candidate);
            break;
        }
    }
    // A build whose backend rasterises SVG itself ships the picture's source instead of its PNGs.
    const std::string source = svgSourceOf(file);
    if (!found && !source.empty() && m_storage.canOpen(Directory::Resource, source))
        found = m_storage.path(Directory::Resource, source);
    // Misses are stored too, as an empty optional, so a name is looked up in the storage only
    // once.
    m_resolved.emplace(file, found);
    return found;
}

std::optional<std::string> ImageFiles::resolveToDraw(const std::string& file) const
{
    auto found = resolve(file);
    // The name is marked as reported only when a handler is set, so a miss before that can still
    // be reported later.
    if (!found && m_onDiagnostic && m_reported.insert(file).second)
        m_onDiagnostic("Image: no picture file " + file);
    return found;
}

std::optional<Size> ImageFiles::naturalSize(const std::string& file) const
{
    // Reads the plain file and not the resolved variant, whose larger pixel count would not be the
    // size in content units.
    if (auto size = pngHeaderSize(m_storage.path(Directory::Resource, file)))
        return size;
    const std::string source = svgSourceOf(file);
    if (source.empty())
        return std::nullopt;
    return svgRootSize(m_storage.path(Directory::Resource, source));
}

std::string svgSourceOf(const std::string& file)
{
    const std::string ext = ".png";
    // A bare ".png" has no name before the extension and is refused as well.
    if (file.size() <= ext.size() || !endsWith(file, ext))
        return "";
    return file.substr(0, file.size() - ext.size()) + ".svg";
}

std::optional<Size> svgRootSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    // Only the first 1023 bytes are searched, so the root tag must close within them.
    char head[1024];
    const std::size_t n = std::fread(head, 1, sizeof head - 1, f);
    std::fclose(f);
    const std::string text(head, n);
    const auto root = text.find("<svg");
    // A missing root passes npos on, so the one test below covers both failures.
    const auto rootEnd = root == std::string::npos ? root : text.find('>', root);
    if (rootEnd == std::string::npos)
        return std::nullopt;
    const std::string tag = text.substr(root, rootEnd - root);
    // The value of a plain number attribute in pixels, `width="60"`; nothing for any other form.
    auto attribute = [&](const std::string& name) -> std::optional<double> {
        // The leading space keeps "stroke-width" from matching "width".
        const auto at = tag.find(" " + name + "=\"");
        if (at == std::string::npos)
            return std::nullopt;
        // The 3 skips the space, the equals sign and the opening quote around the name.
        const char* from = tag.c_str() + at + name.size() + 3;
        char* end = nullptr;
        const double value = std::strtod(from, &end);
        // "60" and "60px" pass; "60%", "60pt", zero and negative values don't. Writing the test as
        // !(value > 0) rejects NaN too.
        if (end == from || (*end != '"' && std::strncmp(end, "px\"", 3) != 0) || !(value > 0))
            return std::nullopt;
        return value;
    };
    const auto width = attribute("width");
    const auto height = attribute("height");
    if (!width || !height)
        return std::nullopt;
    return Size { *width, *height };
}

std::optional<Size> pngHeaderSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    // Just enough for the 8-byte signature, the first chunk's length and type, and the width and
    // height at offsets 16 and 20.
    unsigned char header[24];
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (!read || std::equal(signature, signature + 8, header) == false)
        return std::nullopt;
    auto be32 = [&](int at) {
        // Widened to unsigned before shifting, so a high top byte can't run into an int's sign
        // bit. Bytes 0, 0, 1, 44 give 256 + 44 = 300.
        return (static_cast<unsigned>(header[at]) << 24) | (static_cast<unsigned>(header[at + 1]) << 16) |
               (static_cast<unsigned>(header[at + 2]) << 8) | static_cast<unsigned>(header[at + 3]);
    };
    return Size { static_cast<double>(be32(16)), static_cast<double>(be32(20)) };
}

} // namespace engine
