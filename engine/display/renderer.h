// What the stage needs of a backend to draw a frame, in device pixels.
#pragma once

#include "engine/display/content_area.h"
#include "engine/display/geometry.h"

#include <functional>
#include <string>

namespace engine {

class Text;

class Renderer {
public:
    virtual ~Renderer() = default;
    // The device's largest texture side in pixels: pictures beyond it are refused before they are decoded.
    // 0: no limit is known.
    void setMaxTextureSize(int pixels) { m_maxTextureSize = pixels; }
    // Where the renderer reports a file it cannot draw, once per file.
    void setOnDiagnostic(std::function<void(const std::string& line)> onDiagnostic)
    {
        m_onDiagnostic = std::move(onDiagnostic);
    }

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

    // Where making a picture's texture may take long enough to hold up the page (a browser on a slow
    // phone), a frame first makes the pictures it shows, a few per pass of the loop, and is drawn once
    // all are there, so that no pass is long. Without that, pictures are made as they are drawn.
    virtual bool preparesPictures() const { return false; }
    // A pass of making pictures begins.
    virtual void beginPreparing() {}
    // Makes what drawing `path` at `r` needs if the pass has time left; false when it is not there yet.
    virtual bool preparePicture(const std::string& path, const PixelRect& r)
    {
        (void)path;
        (void)r;
        return true;
    }

protected:
    int maxTextureSize() const { return m_maxTextureSize; }
    void diagnose(const std::string& line) const
    {
        if (m_onDiagnostic)
            m_onDiagnostic(line);
    }

private:
    int m_maxTextureSize { 0 };
    std::function<void(const std::string&)> m_onDiagnostic;
};

} // namespace engine
