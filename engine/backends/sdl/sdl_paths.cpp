// The platform's folders, where SDL knows them for each desktop platform: the per-user data folder and
// the running program's own folder.
#include "engine/backends/backend_factory.h"

#include <SDL.h>

namespace engine {

namespace {

// SDL hands out a path with a trailing separator, to be freed with SDL_free.
std::string takePath(char* path)
{
    if (!path)
        return "";
    std::string dir(path);
    SDL_free(path);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace

std::string programDir()
{
    return takePath(SDL_GetBasePath());
}

std::string userDataDir(const std::string& organisation, const std::string& app)
{
    return takePath(SDL_GetPrefPath(organisation.c_str(), app.c_str()));
}

} // namespace engine
