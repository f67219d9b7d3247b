// Picks the backend for a surface: SDL for a window or an offscreen picture, the null backend for logic.
#include "engine/backends/backend_factory.h"

#include "engine/backends/espeak/espeak_synth.h"
#include "engine/backends/null/null_backend.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/backends/sdl/sdl_backend.h"

namespace engine {

std::unique_ptr<Backend> createBackend(Surface surface, int width, int height, const std::string& title)
{
    if (surface == Surface::Null)
        return std::make_unique<NullBackend>();
    return std::make_unique<SdlBackend>(surface, width, height, title);
}

AudioFactory deviceAudio()
{
    return [](const Clock&, Console& console) {
        return std::make_unique<SdlAudio>(console, [] { return std::make_unique<EspeakSynth>(); });
    };
}

} // namespace engine
