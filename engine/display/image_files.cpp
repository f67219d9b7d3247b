// Variant lookup with a cache, and a PNG header reader so sizes are known without decoding pictures.
#include "engine/display/image_files.h"

#include <algorithm>
#include <cstdio>

namespace engine {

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
    m_resolved.emplace(file, found);
    return found;
}

std::optional<std::string> ImageFiles::resolveToDraw(const std::string& file) const
{
    auto found = resolve(file);
    if (!found && m_onDiagnostic && m_reported.insert(file).second)
        m_onDiagnostic("Image: no picture file " + file);
    return found;
}

std::optional<Size> ImageFiles::naturalSize(const std::string& file) const
{
    return pngHeaderSize(m_storage.path(Directory::Resource, file));
}

std::optional<Size> pngHeaderSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    unsigned char header[24];
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (!read || std::equal(signature, signature + 8, header) == false)
        return std::nullopt;
    auto be32 = [&](int at) {
        return (static_cast<unsigned>(header[at]) << 24) | (static_cast<unsigned>(header[at + 1]) << 16) |
               (static_cast<unsigned>(header[at + 2]) << 8) | static_cast<unsigned>(header[at + 3]);
    };
    return Size { static_cast<double>(be32(16)), static_cast<double>(be32(20)) };
}

} // namespace engine
