// The start-up yardstick: a bare SDL program that opens the bundled fonts, draws a picture and a line on an
// offscreen 640 x 1136 surface and saves the frame, the plain SDL way.
//   bare_sdl_frame RESOURCE_DIR OUT.png
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string resources = argv[1];
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    std::vector<TTF_Font*> fonts;
    for (const auto& entry : std::filesystem::directory_iterator(resources + "/fonts"))
        if (TTF_Font* f = TTF_OpenFont(entry.path().c_str(), 40))
            fonts.push_back(f);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    if (SDL_Surface* picture = IMG_Load((resources + "/button/btn_exec@2x.png").c_str())) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
        const SDL_Rect where { 100, 520, picture->w, picture->h };
        SDL_RenderCopy(renderer, texture, nullptr, &where);
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(picture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderDrawLine(renderer, 20, 400, 620, 400);
    SDL_RenderPresent(renderer);
    const int saved = IMG_SavePNG(target, argv[2]);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    for (TTF_Font* f : fonts)
        TTF_CloseFont(f);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return saved == 0 ? 0 : 1;
}
