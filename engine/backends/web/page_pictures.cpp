// The script library's numbrook_pictures_* functions decode and draw; the pixels land in an SDL surface
// in the byte order the canvas gives them (RGBA).
#include "engine/backends/web/page_pictures.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <map>

extern "C" {
void numbrook_pictures_decode(const char* dir, int id);
int numbrook_picture_rasterise(const char* path, int width, int height, unsigned char* pixels);
}

namespace engine::page {

namespace {
std::map<int, std::function<void()>>& waiting()
{
    static std::map<int, std::function<void()>> map;
    return map;
}
} // namespace

void decodePictures(const std::string& dir, std::function<void()> onDone)
{
    static int nextId = 0;
    const int id = ++nextId;
    waiting().emplace(id, std::move(onDone));
    numbrook_pictures_decode(dir.c_str(), id);
}

DecodedPng rasterisePicture(const std::string& path, int width, int height)
{
    DecodedPng out;
    if (width <= 0 || height <= 0) {
        out.error = "no size to draw it at";
        return out;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        out.error = SDL_GetError();
        return out;
    }
    if (surface->pitch != width * 4 ||
        !numbrook_picture_rasterise(path.c_str(), width, height, static_cast<unsigned char*>(surface->pixels))) {
        SDL_FreeSurface(surface);
        out.error = "the browser has not decoded it";
        return out;
    }
    out.surface = surface;
    return out;
}

} // namespace engine::page

extern "C" EMSCRIPTEN_KEEPALIVE void numbrook_pictures_decoded(int id)
{
    auto& map = engine::page::waiting();
    const auto it = map.find(id);
    if (it == map.end())
        return;
    auto onDone = std::move(it->second);
    map.erase(it);
    if (onDone)
        onDone();
}
