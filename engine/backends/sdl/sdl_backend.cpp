// SDL start-up, input translation and presenting.
#include "engine/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>

namespace engine {

SdlBackend::SdlBackend(Surface surface, int width, int height, const std::string& title)
    : m_surface(surface), m_width(width), m_height(height)
{
    try {
        open(surface, width, height, title);
    } catch (...) {
        // A constructor that throws runs no destructor: give back what was made so far.
        release();
        throw;
    }
}

void SdlBackend::open(Surface surface, int width, int height, const std::string& title)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (surface == Surface::Offscreen) {
        m_target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!m_target)
            throw std::runtime_error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
        m_sdlRenderer = SDL_CreateSoftwareRenderer(m_target);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("no display: ") + SDL_GetError());
        m_videoStarted = true;
        // The device screen, scaled down to fit the desktop with a margin; a page's canvas keeps its size.
        double fit = 1.0;
        if (surface == Surface::Window) {
            SDL_Rect usable { 0, 0, width, height };
            SDL_GetDisplayUsableBounds(0, &usable);
            fit = std::min({ 1.0, 0.92 * usable.w / width, 0.92 * usable.h / height });
        }
        auto open = [&](Uint32 flags) {
            return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, static_cast<int>(width * fit)), std::max(1, static_cast<int>(height * fit)),
                                    flags);
        };
        if (surface == Surface::Window) {
            m_window = open(SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        } else {
            // A page draws with WebGL: its canvas made for it at once is not made a second time by the
            // renderer. Without WebGL, a plain canvas.
            m_window = open(SDL_WINDOW_OPENGL);
            if (!m_window)
                m_window = open(0);
        }
        if (!m_window)
            throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_sdlRenderer)
            m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        // The device screen at a fixed size inside whatever the window becomes: SDL scales it to fit,
        // letterboxes the rest, and maps the mouse and fingers back onto the device screen.
        if (m_sdlRenderer)
            SDL_RenderSetLogicalSize(m_sdlRenderer, width, height);
        SDL_SetWindowMinimumSize(m_window, std::max(1, width / 8), std::max(1, height / 8));
        m_wakeEvent = SDL_RegisterEvents(1);
    }
    if (!m_sdlRenderer)
        throw std::runtime_error(std::string("cannot make a renderer: ") + SDL_GetError());
    m_renderer = std::make_unique<SdlRenderer>(m_sdlRenderer, m_target, m_fonts, width, height);
}

SdlBackend::~SdlBackend()
{
    release();
}

void SdlBackend::release()
{
    m_renderer.reset();
    if (m_sdlRenderer)
        SDL_DestroyRenderer(m_sdlRenderer);
    m_sdlRenderer = nullptr;
    if (m_target)
        SDL_FreeSurface(m_target);
    m_target = nullptr;
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_videoStarted = false;
}

namespace {

std::optional<Key> keyFor(SDL_Keycode code)
{
    switch (code) {
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    default: return std::nullopt;
    }
}

} // namespace

bool SdlBackend::pollInput(InputEvent& out)
{
    if (m_surface == Surface::Offscreen)
        return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            m_mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
            out = InputEvent::of(PointerEvent { m_mouseDown ? TouchPhase::Began : TouchPhase::Ended, 0,
                                                { static_cast<double>(e.button.x), static_cast<double>(e.button.y) } });
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown)
                break;
            out = InputEvent::of(PointerEvent { TouchPhase::Moved, 0,
                                                { static_cast<double>(e.motion.x), static_cast<double>(e.motion.y) } });
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            // Finger ids start above the mouse's 0.
            out = InputEvent::of(PointerEvent { phase, 1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF),
                                                { e.tfinger.x * m_width, e.tfinger.y * m_height } });
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto key = keyFor(e.key.keysym.sym);
            // A held arrow or Tab repeats its move; a held Return, Space or Escape presses once.
            const bool moves = key && (*key == Key::Tab || *key == Key::Left || *key == Key::Right
                                       || *key == Key::Up || *key == Key::Down);
            if (!key || (e.key.repeat && !moves))
                break;
            out = InputEvent::of(KeyEvent { *key, e.type == SDL_KEYDOWN ? KeyPhase::Pressed : KeyPhase::Released,
                                            (e.key.keysym.mod & KMOD_SHIFT) != 0 });
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED
                || e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                out = InputEvent::exposed();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void SdlBackend::waitInput(Milliseconds timeout)
{
    // Offscreen there is no input to wait for; a short nap keeps a caller's loop from spinning.
    if (m_surface == Surface::Offscreen) {
        SDL_Delay(static_cast<Uint32>(std::clamp<Milliseconds>(timeout, 0, 50)));
        return;
    }
    // The event left in the queue is taken by the next pollInput; SDL also wakes on SIGTERM and SIGINT.
    const int ms = timeout == kWaitForever ? -1 : static_cast<int>(std::clamp<Milliseconds>(timeout, 0, INT_MAX));
    SDL_WaitEventTimeout(nullptr, ms);
}

void SdlBackend::wake()
{
    if (m_wakeEvent == 0 || m_wakeEvent == static_cast<std::uint32_t>(-1))
        return;
    SDL_Event e {};
    e.type = m_wakeEvent;
    SDL_PushEvent(&e);
}

void SdlBackend::present()
{
    if (m_window)
        SDL_RenderPresent(m_sdlRenderer);
}

int SdlBackend::maxTextureSize() const
{
    SDL_RendererInfo info {};
    if (SDL_GetRendererInfo(m_sdlRenderer, &info) != 0)
        return 0;
    return std::max(info.max_texture_width, info.max_texture_height);
}

} // namespace engine
