// Drawing with SDL's renderer: pictures as cached textures, texts composed from single-face runs,
// rectangles (rounded and outlined) as triangle geometry.
#pragma once

#include "engine/display/renderer.h"

#include <map>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class SdlFonts;

class SdlRenderer final : public Renderer {
public:
    // `target` is the offscreen surface the renderer draws into, or null for a window.
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target, SdlFonts& fonts, int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(Color background) override;
    void fillRect(const PixelRect& r, Color fill, double cornerRadius, Color stroke, double strokeWidth,
                  double alpha) override;
    void drawImage(const std::string& path, const PixelRect& r, double alpha) override;
    void drawText(const Text& text, const PixelRect& box, double alpha) override;
    void endFrame() override {}
    bool savePng(const std::string& path) override;

    long textureBytes() const { return m_textureBytes; }

private:
    struct Picture {
        SDL_Texture* texture { nullptr };
        int width { 0 };        // The texture's size: the size the picture was first drawn at.
        int height { 0 };
        bool opaque { false };  // Drawn without blending when not faded.
    };
    // Loads a picture at the pixel size it is first drawn at, so that it is scaled once rather than every frame.
    const Picture& picture(const std::string& path, int width, int height);

    SDL_Renderer* m_renderer;
    SDL_Surface* m_target;
    SdlFonts& m_fonts;
    int m_width;
    int m_height;
    std::map<std::string, Picture> m_images;
    long m_textureBytes { 0 };
};

} // namespace engine
