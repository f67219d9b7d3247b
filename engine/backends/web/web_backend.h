// The browser platform: SDL's own Emscripten support draws on the page's canvas (WebGL) and turns
// touch and mouse into fingers; this adds what a page needs beyond it.
// Supports: touch, mouse and pen as the finger (a pen arrives as a mouse), keys, a loop that sleeps
// when idle, a count of frames presented, SVG pictures drawn by the browser at the size shown, font
// files fetched when a text first needs them; sounds through SDL's Web Audio output and speech by the
// browser's synthesis (page_audio.h).
// Lacks: blocking waits (the page never blocks), screenshots of the canvas, a status bar.
#pragma once

#include "engine/backends/backend.h"
#include "engine/backends/sdl/sdl_backend.h"
#include "engine/backends/web/page_fonts.h"

#include <functional>
#include <string>

namespace engine {

class WebBackend final : public Backend {
public:
    // `width` × `height` is the device screen in pixels, the canvas's own size; the page scales it.
    // The fonts and pictures are those under `resourceDir`; its SVG pictures must have been decoded.
    WebBackend(int width, int height, const std::string& title, const std::string& resourceDir);

    // What wake() does: the host resumes its sleeping loop.
    void setOnWake(std::function<void()> onWake) { m_onWake = std::move(onWake); }
    // What happens when a font file a text was waiting for has arrived.
    void setOnFontArrived(std::function<void()> onArrived) { m_fonts.setOnArrived(std::move(onArrived)); }
    bool fontsPending() const { return m_fonts.anyPending(); }
    // Starts fetching a font file in the background, for a text that has not asked for it yet.
    void prefetchFont(const std::string& path) { m_fonts.prefetch(path); }
    // Frames put on the page since the start.
    long framesPresented() const { return m_frames; }

    bool pollInput(InputEvent& out) override { return m_sdl.pollInput(out); }
    // The page's loop never blocks; it sleeps between animation frames instead.
    void waitInput(Milliseconds) override {}
    void wake() override;
    bool quitRequested() const override { return false; }
    Renderer& renderer() override { return m_sdl.renderer(); }
    FontEngine& fonts() override { return m_fonts; }
    void present() override;
    int maxTextureSize() const override { return m_sdl.maxTextureSize(); }
    long textureMemoryUsed() const override { return m_sdl.textureMemoryUsed(); }

private:
    SdlBackend m_sdl;
    PageFonts m_fonts;
    std::function<void()> m_onWake;
    long m_frames { 0 };
};

} // namespace engine
