// Start-up to the first saved frame, against a bare SDL program that only opens the same fonts and saves a frame.
//   build/bench/startup_bench --benchmark_min_time=2
#include "app/main.h"
#include "engine/display/font_library.h"
#include "engine/host/harness.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A question server address where nothing listens: benchmarks stay off the network.
app::Settings offline()
{
    app::Settings settings;
    settings.serverUrl = "http://127.0.0.1:1";
    return settings;
}

std::string scratch(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / "numbrook-bench";
    std::filesystem::create_directories(dir / "documents");
    return (dir / name).string();
}

void NumbrookStartupToFirstFrame(benchmark::State& state)
{
    engine::HarnessOptions options;
    options.device = *engine::findDeviceProfile("iphone-640x1136");
    options.resourceDir = NUMBROOK_RESOURCE_DIR;
    options.documentsDir = scratch("documents");
    options.epoch = 1700000000;
    options.echo = engine::Echo::Off;
    const auto definition = app::definition(offline());
    const std::string png = scratch("numbrook.png");
    for (auto _ : state) {
        engine::Harness harness(definition, options);
        harness.advance(500);  // The first screen's fade-in.
        if (!harness.shot(png))
            state.SkipWithError("cannot save the frame");
    }
}
BENCHMARK(NumbrookStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareSdlFirstFrame(benchmark::State& state)
{
    const engine::FontLibrary library("iOS");
    const std::string png = scratch("bare.png");
    for (auto _ : state) {
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
        std::vector<TTF_Font*> fonts;
        for (const auto& file : library.allFiles())
            fonts.push_back(TTF_OpenFont((std::string(NUMBROOK_RESOURCE_DIR) + "/" + file).c_str(), 40));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (IMG_SavePNG(surface, png.c_str()) != 0)
            state.SkipWithError("cannot save the frame");
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        for (TTF_Font* f : fonts)
            if (f)
                TTF_CloseFont(f);
        TTF_Quit();
        IMG_Quit();
    }
}
BENCHMARK(BareSdlFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
