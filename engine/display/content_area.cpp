// Letterbox arithmetic and image variant names.
#include "engine/display/content_area.h"

#include <algorithm>

namespace engine {

// Sizes below the minimum become 1, which keeps the scale above zero and the divisions defined.
ContentArea::ContentArea(int screenWidth, int screenHeight, double contentWidth, double contentHeight)
    : m_screenWidth(std::max(1, screenWidth))
    , m_screenHeight(std::max(1, screenHeight))
    , m_width(contentWidth > 0 ? contentWidth : 1)
    , m_height(contentHeight > 0 ? contentHeight : 1)
{
    // The smaller ratio lets the whole content fit. Content of 320 by 480 on 640 by 1136 pixels
    // gets min(2, 2.37) = 2, leaving 176 pixels of height; the origin's y is -176 / 2 / 2 = -44,
    // the content position of the screen's top edge.
    m_scale = std::min(m_screenWidth / m_width, m_screenHeight / m_height);
    m_origin = { -(m_screenWidth - m_width * m_scale) / 2 / m_scale, -(m_screenHeight - m_height * m_scale) / 2 / m_scale };
}

std::string ContentArea::variantSuffix() const
{
    if (m_scale >= 3)
        return "@4x";
    if (m_scale >= 1.5)
        return "@2x";
    return "";
}

std::vector<std::string> ContentArea::variantCandidates(const std::string& file) const
{
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.rfind('/');
    // A dot before the last slash belongs to a folder, so "a.b/icon" has no extension.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? file.substr(0, dot) : file;
    const std::string ext = hasExtension ? file.substr(dot) : "";
    std::vector<std::string> out;
    const std::string suffix = variantSuffix();
    if (suffix == "@4x")
        out.push_back(stem + "@4x" + ext);
    if (!suffix.empty())
        out.push_back(stem + "@2x" + ext);
    out.push_back(file);
    return out;
}

Point ContentArea::toContent(double pixelX, double pixelY) const
{
    return { m_origin.x + pixelX / m_scale, m_origin.y + pixelY / m_scale };
}

PixelRect ContentArea::toPixels(const Bounds& b) const
{
    // The inverse of toContent(): with that origin, content y 0 lands on pixel 88.
    return { (b.x - m_origin.x) * m_scale, (b.y - m_origin.y) * m_scale, b.width * m_scale, b.height * m_scale };
}

} // namespace engine
