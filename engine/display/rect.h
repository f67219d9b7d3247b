// A filled rectangle, optionally rounded and outlined; a fully transparent fill still takes touches.
#pragma once

#include "engine/display/display_object.h"

#include <memory>

namespace engine {

class Rect : public DisplayObject {
public:
    // The constructor is private, so std::make_shared could not reach it; new inside the class
    // can, and a shared_ptr owns the object from the start.
    static std::shared_ptr<Rect> create(double width, double height, Color fill, double cornerRadius = 0)
    {
        return std::shared_ptr<Rect>(new Rect(width, height, fill, cornerRadius));
    }
    Kind kind() const override { return Kind::Rect; }

    Size size() const { return m_size; }
    void setSize(double width, double height);
    Color fill() const { return m_fill; }
    void setFill(Color fill);
    double cornerRadius() const { return m_cornerRadius; }
    void setStroke(Color color, double width);
    Color strokeColor() const { return m_strokeColor; }
    double strokeWidth() const { return m_strokeWidth; }

    Bounds localBounds() const override;

private:
    Rect(double width, double height, Color fill, double cornerRadius)
        : m_size { width, height }, m_fill(fill), m_cornerRadius(cornerRadius) {}

    Size m_size;
    Color m_fill;
    // In content units: the stage multiplies it by pixelsPerUnit() when drawing. There is no
    // setter, so it stays as create() got it.
    double m_cornerRadius;
    Color m_strokeColor {};
    // Also in content units; it stays 0 until setStroke() is called.
    double m_strokeWidth { 0 };
};

using RectPtr = std::shared_ptr<Rect>;

} // namespace engine
