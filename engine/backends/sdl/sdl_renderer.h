// Drawing with SDL's renderer: pictures as cached textures of what the screen shows of them, texts composed
// from single-face runs into textures cached per text object and version, rectangles (rounded and outlined)
// as triangle geometry, blended only where they are not opaque.
#pragma once

#include "engine/backends/sdl/png_file.h"
#include "engine/display/renderer.h"

#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class DisplayObject;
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
    // Lets go of the textures of texts that no longer exist.
    void endFrame() override;
    bool savePng(const std::string& path) override;

    // Draws the SVG pictures a platform rasterises itself, at the pixel size they are shown at, into
    // `rgba` (width × height × 4 bytes, row after row, not cleared beforehand); false when it cannot.
    // Without one, only PNG files are read.
    using SvgReader = std::function<bool(const std::string& path, int width, int height, std::uint8_t* rgba)>;
    void setSvgReader(SvgReader reader) { m_svgReader = std::move(reader); }
    // Draws an SVG picture at width × height straight into `texture` (RGBA32, that size), where the
    // platform can do so without passing the pixels through memory; false leaves it to the SvgReader.
    using SvgTextureWriter = std::function<bool(const std::string& path, SDL_Texture* texture, int width, int height)>;
    void setSvgTextureWriter(SvgTextureWriter writer) { m_svgTextureWriter = std::move(writer); }

    // How long a pass may spend making pictures before the frame that shows them is drawn (at least one
    // is made each pass); zero makes them as they are drawn.
    void setPictureBudget(std::chrono::milliseconds budget) { m_pictureBudget = budget; }
    bool preparesPictures() const override { return m_pictureBudget.count() > 0; }
    void beginPreparing() override;
    bool preparePicture(const std::string& path, const PixelRect& r) override;

    long textureBytes() const { return m_textureBytes; }
    // How many texts have a texture kept for them.
    std::size_t cachedTexts() const { return m_texts.size(); }

private:
    struct Picture {
        SDL_Texture* texture { nullptr };
        int width { 0 };        // The size the picture was first drawn at.
        int height { 0 };
        PngPart part;           // The part of it at that size the texture holds: all of it, or what the screen shows.
        bool opaque { false };  // Drawn without blending when not faded.
    };
    static constexpr std::size_t kSizesPerPicture = 4;
    // A picture at the pixel size it is drawn at, so that it is scaled once rather than every frame, holding
    // at least `shown` of it.
    const Picture& picture(const std::string& path, int width, int height, const PngPart& shown);
    // The picture drawing `shown` of `path` at that size would use, if it is made (or failed) already.
    const Picture* madePicture(const std::string& path, int width, int height, const PngPart& shown) const;
    // What of a picture drawn at `r` (`width` × `height` pixels) lands on the screen, in its own pixels;
    // none when nothing does. A picture drawn at no size is read all the same, so that one the platform
    // cannot draw is reported.
    std::optional<PngPart> shownPart(const PixelRect& r, int width, int height) const;
    // Reads `part` of a picture at its drawn size into a new texture; a texture of none when it cannot.
    Picture load(const std::string& path, int width, int height, const PngPart& part);
    // Reads a part of a picture at its drawn size straight into a new texture, a strip of rows at a time;
    // false for a file that only the whole-picture reader takes.
    bool streamPicture(const std::string& path, int width, int height, const PngPart& part, Picture& p);
    struct TextTexture {
        std::weak_ptr<const DisplayObject> owner;  // Tells a live text from a new one at a reused address.
        std::uint64_t version { 0 };
        SDL_Texture* texture { nullptr };
        int width { 0 };
        int height { 0 };
    };
    // An SVG picture drawn by the SVG reader straight into a new texture.
    void svgPicture(const std::string& path, int width, int height, Picture& p);
    // Makes `p` the picture of `texture`, which holds `part` of it at width × height, and counts its bytes.
    void keep(Picture& p, SDL_Texture* texture, int width, int height, const PngPart& part, bool opaque);
    // Whether a picture file's header size fits the device; reports it when not.
    bool fitsDevice(const std::string& path);
    const TextTexture* textTexture(const Text& text);
    SDL_Texture* composeText(const Text& text);

    SDL_Renderer* m_renderer;
    SDL_Surface* m_target;
    SdlFonts& m_fonts;
    int m_width;
    int m_height;
    std::map<std::string, std::vector<Picture>> m_images;
    std::unordered_map<const Text*, TextTexture> m_texts;
    long m_textureBytes { 0 };
    SvgReader m_svgReader;
    SvgTextureWriter m_svgTextureWriter;
    std::chrono::milliseconds m_pictureBudget { 0 };
    std::chrono::steady_clock::time_point m_preparingSince;
    int m_preparedThisPass { 0 };
};

} // namespace engine
