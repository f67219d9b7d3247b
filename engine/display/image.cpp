// Image properties; loading and drawing are the renderer's.
#include "engine/display/image.h"

namespace engine {

void Image::setSize(double width, double height)
{
    m_size = { width, height };
    markDirty();
}

Bounds Image::localBounds() const
{
    return placedBox(m_size);
}

} // namespace engine
