// The content area on a device screen: one scale factor on both axes, the largest that fits, centred.
#pragma once

#include "engine/display/geometry.h"

#include <string>
#include <vector>

namespace engine {

struct PixelRect {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };
};

class ContentArea {
public:
    ContentArea(int screenWidth, int screenHeight, double contentWidth, double contentHeight);

    double width() const { return m_width; }
    double height() const { return m_height; }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    // Physical pixels per content unit, the same on both axes.
    double pixelsPerUnit() const { return m_scale; }
    double unitsPerPixel() const { return 1.0 / m_scale; }
    // Content coordinates of the screen's top left corner: zero, or negative where there are bands.
    Point origin() const { return m_origin; }
    // The whole screen in content units: the content area and the bands around it.
    Size visibleSize() const { return { m_screenWidth / m_scale, m_screenHeight / m_scale }; }
    Bounds visibleBounds() const { return { m_origin.x, m_origin.y, visibleSize().width, visibleSize().height }; }

    // "@4x" at 3 or more pixels per unit, "@2x" at 1.5 or more, else none.
    std::string variantSuffix() const;
    // The files to try for an image, best first: its variant, each smaller variant, then the plain file.
    std::vector<std::string> variantCandidates(const std::string& file) const;

    Point toContent(double pixelX, double pixelY) const;
    PixelRect toPixels(const Bounds& b) const;

private:
    int m_screenWidth;
    int m_screenHeight;
    double m_width;
    double m_height;
    double m_scale;
    Point m_origin;
};

} // namespace engine
