// The floor of the browser benchmark: the smallest SDL2 + SDL_ttf page that presents one line of text,
// built as the app is. It marks its first frame on the page's timeline as the app does.
#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
        return 1;
    const double ratio = emscripten_get_device_pixel_ratio();
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const int width = static_cast<int>(cssWidth * ratio), height = static_cast<int>(cssHeight * ratio);
    SDL_Window* window = SDL_CreateWindow("Floor", 0, 0, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* font = TTF_OpenFont("/font.ttf", static_cast<int>(24 * ratio));
    if (!renderer || !font)
        return 1;
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Numbrook Practice Questions", SDL_Color { 0, 0, 0, 255 });
    SDL_Texture* texture = line ? SDL_CreateTextureFromSurface(renderer, line) : nullptr;
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    if (texture) {
        const SDL_Rect at { (width - line->w) / 2, (height - line->h) / 2, line->w, line->h };
        SDL_RenderCopy(renderer, texture, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    emscripten_run_script("performance.mark('numbrook-first-frame')");
    return 0;
}
