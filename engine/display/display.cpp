// Display object factories.
#include "engine/display/display.h"

namespace engine {

// Builds texts, images and rectangles through the static create functions of their classes, adding
// the shaper to a text and, when no size is given, the picture's own size to an image. None is put
// into a group here.
TextPtr Display::newText(std::string text, TextStyle style) const
{
    return Text::create(m_shaper, std::move(text), std::move(style));
}

TextPtr Display::newText(std::string text, std::string font, double size, Color color) const
{
    TextStyle style;
    style.font = std::move(font);
    style.size = size;
    style.color = color;
    return newText(std::move(text), std::move(style));
}

ImagePtr Display::newImage(std::string file, double width, double height) const
{
    return Image::create(std::move(file), width, height);
}

ImagePtr Display::newImage(std::string file) const
{
    // Looked up before the name is moved into the image on the next line.
    const Size natural = m_images.naturalSize(file).value_or(Size {});
    return Image::create(std::move(file), natural.width, natural.height);
}

RectPtr Display::newRect(double width, double height, Color fill, double cornerRadius) const
{
    return Rect::create(width, height, fill, cornerRadius);
}

} // namespace engine
