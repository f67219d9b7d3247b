// Rectangle properties; drawing is the renderer's.
#include "engine/display/rect.h"

namespace engine {

void Rect::setSize(double width, double height)
{
    // Only the stored size changes; localBounds() works out the box from it on each call.
    m_size = { width, height };
    markDirty();
}

void Rect::setFill(Color fill)
{
    m_fill = fill;
    markDirty();
}

void Rect::setStroke(Color color, double width)
{
    // One redraw mark covers colour and width.
    m_strokeColor = color;
    m_strokeWidth = width;
    markDirty();
}

Bounds Rect::localBounds() const
{
    return placedBox(m_size);
}

} // namespace engine
