// The null platform, for logic tests: no window, no pixels, fixed font metrics, no SDL.
// Supports: input queued by the test, waking from other threads.
// Lacks: drawing (screenshots fail), real fonts, sound.
#pragma once

#include "engine/backends/backend.h"
#include "engine/backends/null/null_fonts.h"
#include "engine/backends/null/null_renderer.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace engine {

class NullBackend final : public Backend {
public:
    bool pollInput(InputEvent& out) override;
    void waitInput(Milliseconds timeout) override;
    void wake() override;
    bool quitRequested() const override { return false; }
    Renderer& renderer() override { return m_renderer; }
    FontEngine& fonts() override { return m_fonts; }
    void present() override {}
    // No limit of its own: the device profile's figure stands.
    int maxTextureSize() const override { return 0; }
    long textureMemoryUsed() const override { return 0; }

    // Queues a pointer event (in device pixels) or a key, as a platform's input would arrive.
    void queueInput(const InputEvent& event);
    void queueInput(const PointerEvent& event) { queueInput(InputEvent::of(event)); }
    const NullRenderer& nullRenderer() const { return m_renderer; }

private:
    NullRenderer m_renderer;
    NullFonts m_fonts;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    std::deque<InputEvent> m_input;
    bool m_wakePending { false };
};

} // namespace engine
