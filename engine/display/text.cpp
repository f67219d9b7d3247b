// Text properties and lazy layout.
#include "engine/display/text.h"

namespace engine {

void Text::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    changed();
}

void Text::setColor(Color color)
{
    if (color == m_style.color)
        return;
    // Colour does not move any glyph, so the layout is kept; the version still grows, because a
    // renderer's cached drawing has the old colour.
    m_style.color = color;
    ++m_version;
    markDirty();
}

void Text::changed()
{
    m_laidOut = false;
    ++m_version;
    markDirty();
}

// Lays out on first use after a change and fills the mutable members, even from const getters. A
// later layout overwrites what the returned reference refers to.
const TextLayout& Text::layout() const
{
    // A font that has arrived since may draw what the last layout could not.
    if (m_laidOut && m_shaper && m_shaper->fontGeneration() != m_fontGeneration) {
        m_laidOut = false;
        // The version can grow here without any setter being called, so a cache should read
        // version() after layout(), not before.
        ++m_version;
    }
    if (!m_laidOut) {
        if (m_shaper) {
            m_fontGeneration = m_shaper->fontGeneration();
            FittedLayout fitted = m_shaper->fit(m_text, m_style);
            m_layout = std::move(fitted.layout);
            m_drawnSize = fitted.size;
        } else {
            m_layout = TextLayout {};
            m_drawnSize = m_style.size;
        }
        m_laidOut = true;
    }
    return m_layout;
}

Size Text::size() const
{
    const TextLayout& l = layout();
    const Size laidOut { l.width / l.pixelsPerUnit, l.height / l.pixelsPerUnit };
    if (!m_style.box)
        return laidOut;
    // A box of no height grows with its lines.
    return { m_style.box->width, m_style.box->height > 0 ? m_style.box->height : laidOut.height };
}

Size Text::inkSize() const
{
    const TextLayout& l = layout();
    return { l.width / l.pixelsPerUnit, l.height / l.pixelsPerUnit };
}

double Text::drawnSize() const
{
    // Called for its side effect: m_drawnSize is only up to date after a layout.
    layout();
    return m_drawnSize;
}

Bounds Text::localBounds() const
{
    return placedBox(size());
}

} // namespace engine
