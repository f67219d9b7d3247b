// A renderer that draws nothing and keeps no pixels; it only counts frames, so a test can tell that one
// was drawn.
#pragma once

#include "engine/display/renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    void beginFrame(Color) override {}
    void fillRect(const PixelRect&, Color, double, Color, double, double) override {}
    void drawImage(const std::string&, const PixelRect&, double) override {}
    void drawText(const Text&, const PixelRect&, double) override {}
    void endFrame() override { ++m_frames; }
    // There is nothing to save: always false.
    bool savePng(const std::string&) override { return false; }

    int frames() const { return m_frames; }

private:
    int m_frames { 0 };
};

} // namespace engine
