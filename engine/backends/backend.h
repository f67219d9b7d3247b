// The whole contract between the engine and a platform: input, drawing, fonts and waking the loop.
#pragma once

#include "engine/core/clock.h"
#include "engine/input/input_event.h"

namespace engine {

class FontEngine;
class Renderer;

// A wait with no time limit: until input or wake().
constexpr Milliseconds kWaitForever = -1;

class Backend {
public:
    virtual ~Backend() = default;
    // False when nothing is queued. Pointer positions are in device pixels.
    virtual bool pollInput(InputEvent& out) = 0;
    // Sleeps until input arrives, wake() is called or `timeout` ms pass (kWaitForever: no limit).
    virtual void waitInput(Milliseconds timeout) = 0;
    // Safe from any thread.
    virtual void wake() = 0;
    // The user closed the window.
    virtual bool quitRequested() const = 0;
    virtual Renderer& renderer() = 0;
    virtual FontEngine& fonts() = 0;
    // Puts the last frame on the screen; nothing to do offscreen.
    virtual void present() = 0;
    virtual int maxTextureSize() const = 0;
    // Bytes of texture memory the renderer holds.
    virtual long textureMemoryUsed() const = 0;
};

} // namespace engine
