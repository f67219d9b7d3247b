// SDL's audio device on the page, without a synthesiser.
#include "engine/backends/web/page_audio.h"

#include "engine/backends/sdl/sdl_audio.h"

namespace engine {

AudioFactory pageAudio()
{
    return [](const Clock&, Console& console) { return std::make_unique<SdlAudio>(console, SdlAudio::SynthFactory {}); };
}

} // namespace engine
