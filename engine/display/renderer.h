// What the stage needs of a backend to draw a frame, in device pixels.
#pragma once

#include "engine/display/content_area.h"
#include "engine/display/geometry.h"

#include <string>

namespace engine {

class Text;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Color background) = 0;
    virtual void fillRect(const PixelRect& r, Color fill, double cornerRadius, Color stroke, double strokeWidth,
                          double alpha) = 0;
    // `path` is a full path to a picture file, already resolved to its variant.
    virtual void drawImage(const std::string& path, const PixelRect& r, double alpha) = 0;
    // Draws a text's lines inside `box`: aligned across it, centred down it.
    virtual void drawText(const Text& text, const PixelRect& box, double alpha) = 0;
    virtual void endFrame() = 0;
    // Writes the last frame as a PNG; false when it cannot.
    virtual bool savePng(const std::string& path) = 0;
};

} // namespace engine
