// The SDL backend is the one backend on desktop builds.
#include "engine/backends/backend_factory.h"

#include "engine/backends/espeak/espeak_synth.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/backends/sdl/sdl_backend.h"

#include <SDL.h>

namespace engine {

// Hands out SDL and espeak objects behind the engine's own interfaces, and turns SDL's per-user
// folder into a plain string.
std::unique_ptr<Backend> makeBackend(Surface surface, int width, int height, const std::string& title)
{
    return std::make_unique<SdlBackend>(surface, width, height, title);
}

std::unique_ptr<Audio> makeAudio(Console& console)
{
    return std::make_unique<SdlAudio>(console, std::make_unique<EspeakSynth>());
}

std::string userDataDir(const std::string& organisation, const std::string& app)
{
    char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
    if (!path)
        return "";
    // Copied first, because SDL allocated the path and SDL_free() must release it.
    std::string dir(path);
    SDL_free(path);
    // SDL ends the path with a separator: "/a/b/" becomes "/a/b", while a lone "/" stays.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace engine
