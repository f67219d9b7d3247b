// The SDL platform: a desktop window scaled to fit, or an offscreen software surface for headless play.
// Supports: mouse as one finger, multi-touch, the keys that move and press the focus, a window that can be
// resized and maximised (the picture refits and letterboxes), PNG screenshots, waking from other threads;
// sounds and speech through one SDL audio device (sdl_audio.h).
// Lacks: a real status bar, text input.
#pragma once

#include "engine/backends/sdl/sdl_fonts.h"
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/backends/backend_factory.h"
#include "engine/backends/backend.h"

#include <atomic>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SdlBackend final : public Backend {
public:
    // `width` × `height` is the device screen in pixels. Throws std::runtime_error when SDL cannot start.
    SdlBackend(Surface surface, int width, int height, const std::string& title);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool pollInput(InputEvent& out) override;
    void waitInput(Milliseconds timeout) override;
    void wake() override;
    bool quitRequested() const override { return m_quit; }
    Renderer& renderer() override { return *m_renderer; }
    FontEngine& fonts() override { return m_fonts; }
    void present() override;
    int maxTextureSize() const override;
    long textureMemoryUsed() const override { return m_renderer->textureBytes(); }
    // The SDL side of drawing and fonts, for a platform that adds to them.
    SdlRenderer& sdlRenderer() { return *m_renderer; }
    SdlFonts& sdlFonts() { return m_fonts; }

private:
    void open(Surface surface, int width, int height, const std::string& title);
    void release();

    Surface m_surface;
    int m_width;
    int m_height;
    SDL_Window* m_window { nullptr };
    SDL_Surface* m_target { nullptr };
    SDL_Renderer* m_sdlRenderer { nullptr };
    SdlFonts m_fonts;
    std::unique_ptr<SdlRenderer> m_renderer;
    bool m_videoStarted { false };
    bool m_quit { false };
    bool m_mouseDown { false };
    std::uint32_t m_wakeEvent { 0 };
};

} // namespace engine
