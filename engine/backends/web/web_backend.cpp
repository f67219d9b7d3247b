// The SDL backend on the page's canvas, with the page's wake-up and a frame count.
#include "engine/backends/web/web_backend.h"

#include "engine/backends/web/page_pictures.h"

#include <SDL.h>

namespace engine {

WebBackend::WebBackend(int width, int height, const std::string& title, const std::string& resourceDir)
    : m_sdl(Surface::Page, width, height, title), m_fonts(m_sdl.sdlFonts(), resourceDir)
{
    m_sdl.sdlRenderer().setSvgReader(page::rasterisePicture);
    // A phone's browser draws a screen-sized picture in a good part of a second: a frame makes its
    // pictures about a frame's time at a time, and is shown once they are all there.
    m_sdl.sdlRenderer().setPictureBudget(std::chrono::milliseconds(16));
    // With WebGL the browser draws a picture into its texture itself: no pixels cross the program's memory.
    m_sdl.sdlRenderer().setSvgTextureWriter([](const std::string& path, SDL_Texture* texture, int width, int height) {
        if (SDL_GL_BindTexture(texture, nullptr, nullptr) != 0)
            return false;
        const bool drawn = page::uploadPicture(path, width, height);
        SDL_GL_UnbindTexture(texture);
        return drawn;
    });
}

void WebBackend::wake()
{
    if (m_onWake)
        m_onWake();
}

void WebBackend::present()
{
    m_sdl.present();
    ++m_frames;
}

} // namespace engine
