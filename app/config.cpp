// Content areas per device family; every comparison is strict and done in whole numbers.
#include "app/config.h"

#include "engine/device/device.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

engine::Size contentSizeFor(const std::string& model, int screenWidth, int screenHeight)
{
    const long width = std::min(screenWidth, screenHeight);
    const long height = std::max(screenWidth, screenHeight);
    if (startsWith(model, "iPad"))
        return { 360, 480 };
    if (startsWith(model, "iP"))
        return height > 960 ? engine::Size { 320, 568 } : engine::Size { 320, 480 };
    // height / width > 1.72, without a rounding error at exactly 1.72.
    if (height * 100 > width * 172)
        return { 320, 570 };
    return { 320, 512 };
}

engine::Size config(const engine::Device& device)
{
    return contentSizeFor(device.model(), device.screenWidth(), device.screenHeight());
}

bool isTabletScreen(const engine::ContentArea& content)
{
    // The visible area in content units, turned back into physical pixels.
    const engine::Size visible = content.visibleSize();
    const long pixelsWide = std::lround(visible.width / content.unitsPerPixel());
    const long pixelsHigh = std::lround(visible.height / content.unitsPerPixel());
    return pixelsWide >= 1024 || pixelsHigh >= 1024;
}

} // namespace app
