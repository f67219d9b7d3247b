// Finds the file to show for an image (its variant for this screen, falling back, or its SVG source) and its
// size in pixels.
#pragma once

#include "engine/display/content_area.h"
#include "engine/display/geometry.h"
#include "engine/storage/storage.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace engine {

// The pixel size in a PNG file's header, read without decoding the picture; nothing when the file cannot be
// read or is not a PNG.
std::optional<Size> pngHeaderSize(const std::string& path);

// The SVG source that stands for a PNG picture ("button/ok.png": "button/ok.svg"); empty for another name.
std::string svgSourceOf(const std::string& file);
// The pixel size in an SVG file's root element (plain `width` and `height` in pixels); nothing otherwise.
std::optional<Size> svgRootSize(const std::string& path);

class ImageFiles {
public:
    ImageFiles(const Storage& storage, const ContentArea& content) : m_storage(storage), m_content(content) {}
    // The full path of the best variant that exists, or nothing when no file of that name exists.
    std::optional<std::string> resolve(const std::string& file) const;
    // The plain file's pixel size, which is its size in content units; nothing when it is not a readable PNG.
    std::optional<Size> naturalSize(const std::string& file) const;
    // As resolve, for drawing: a file that is missing is reported, once, to the diagnostic handler.
    std::optional<std::string> resolveToDraw(const std::string& file) const;
    void setOnDiagnostic(std::function<void(const std::string& line)> onDiagnostic)
    {
        m_onDiagnostic = std::move(onDiagnostic);
    }

private:
    const Storage& m_storage;
    const ContentArea& m_content;
    mutable std::map<std::string, std::optional<std::string>> m_resolved;
    mutable std::set<std::string> m_reported;
    std::function<void(const std::string&)> m_onDiagnostic;
};

} // namespace engine
