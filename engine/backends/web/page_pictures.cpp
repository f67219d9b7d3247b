// The script library's numbrook_pictures_* functions decode and draw; the pixels come in the byte order
// the canvas gives them (RGBA).
#include "engine/backends/web/page_pictures.h"

#include "engine/backends/web/page_callbacks.h"

#include <emscripten/emscripten.h>

extern "C" {
void numbrook_pictures_decode(const char* dir, int id);
int numbrook_picture_rasterise(const char* path, int width, int height, unsigned char* pixels);
int numbrook_picture_upload(const char* path, int width, int height);
}

namespace engine::page {

namespace {
// Kept apart from the table of file fetches: both count their ids from 1, so id 1 can be waiting
// in each, and an answer must go to its own table.
PageCallbacks<>& waiting()
{
    static PageCallbacks<> callbacks;
    return callbacks;
}
} // namespace

void decodePictures(const std::string& dir, std::function<void()> onDone)
{
    numbrook_pictures_decode(dir.c_str(), waiting().add(std::move(onDone)));
}

bool rasterisePicture(const std::string& path, int width, int height, std::uint8_t* rgba)
{
    // An empty or negative size returns before the script is called, leaving `rgba` untouched.
    if (width <= 0 || height <= 0)
        return false;
    return numbrook_picture_rasterise(path.c_str(), width, height, rgba) != 0;
}

bool uploadPicture(const std::string& path, int width, int height)
{
    // The size tests come first, so the script is never asked to upload a picture without area.
    return width > 0 && height > 0 && numbrook_picture_upload(path.c_str(), width, height) != 0;
}

} // namespace engine::page

extern "C" EMSCRIPTEN_KEEPALIVE void numbrook_pictures_decoded(int id)
{
    // Takes the callback out before running it, so it may start another decodePictures.
    engine::page::waiting().answer(id);
}
