// The SDL backend on the page's canvas, with the page's wake-up and a frame count.
#include "engine/backends/web/web_backend.h"

#include "engine/backends/web/page_pictures.h"

namespace engine {

WebBackend::WebBackend(int width, int height, const std::string& title, const std::string& resourceDir)
    : m_sdl(Surface::Page, width, height, title), m_fonts(m_sdl.sdlFonts(), resourceDir)
{
    m_sdl.sdlRenderer().setSvgReader(page::rasterisePicture);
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
