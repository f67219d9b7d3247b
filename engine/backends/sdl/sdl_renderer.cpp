// The SDL renderer behind the engine's drawing interface.
#include "engine/backends/sdl/sdl_renderer.h"

#include "engine/backends/sdl/png_file.h"
#include "engine/backends/sdl/sdl_fonts.h"
#include "engine/core/strings.h"
#include "engine/display/image_files.h"
#include "engine/display/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace engine {

namespace {

// Turns the engine's rectangles, pictures and texts into SDL draw calls, and keeps textures of
// pictures and texts from one frame to the next. drawImage and preparePicture both go through
// picture(), which looks among the kept sizes and otherwise calls load(): first the streaming
// reader, then the SVG reader, then a full decode. drawText goes through textTexture(), which
// composes a text again only when its version has changed or its owner is gone. New picture
// textures are entered by keep(), so that the count of texture bytes stays right, and endFrame()
// drops the textures of texts that no longer exist.
constexpr double kPi = 3.14159265358979323846;

// The outline of a rounded rectangle, clockwise from the top left corner's arc, with the same point
// count for every radius so that an outline and its inset can be stitched into a ring.
std::vector<SDL_FPoint> roundedOutline(double x, double y, double w, double h, double r)
{
    constexpr int kSteps = 8;
    // A radius beyond half the shorter side would make the arcs cross: in a 100 by 40 rectangle,
    // 30 becomes 20.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    const double cx[4] = { x + r, x + w - r, x + w - r, x + r };
    const double cy[4] = { y + r, y + r, y + h - r, y + h - r };
    // With y pointing down, growing angles run clockwise: the top left arc goes from pi, its
    // leftmost point, to 1.5 pi, its topmost.
    const double start[4] = { kPi, 1.5 * kPi, 0, 0.5 * kPi };
    std::vector<SDL_FPoint> points;
    for (int c = 0; c < 4; ++c) {
        // Both ends of the arc are included, so a corner gives 9 points and the outline 36. At
        // radius 0 the nine fall together on the corner, and the count still holds for the ring.
        for (int i = 0; i <= kSteps; ++i) {
            const double a = start[c] + (kPi / 2) * i / kSteps;
            points.push_back({ static_cast<float>(cx[c] + r * std::cos(a)), static_cast<float>(cy[c] + r * std::sin(a)) });
        }
    }
    return points;
}

// Edges may touch, so a part holds itself. Both parts have to be measured in the same drawn size
// for the comparison to mean anything.
bool holds(const PngPart& outer, const PngPart& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool isWhole(const PixelRect& r)
{
    return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
           r.height == std::floor(r.height);
}

// The drawing alpha multiplies the colour's own: an alpha byte of 128 drawn at 0.5 gives 64.
SDL_Color sdlColor(Color c, double alpha)
{
    return { c.r, c.g, c.b, static_cast<Uint8>(std::lround(c.a * std::clamp(alpha, 0.0, 1.0))) };
}

// An opaque colour replaces what is beneath. Drawn without blending, the software renderer fills the
// triangles in place; blended, it makes a surface the size of each triangle's bounds to blend from.
void useBlendFor(SDL_Renderer* renderer, SDL_Color color)
{
    SDL_SetRenderDrawBlendMode(renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// Draws a fan of triangles around the average of the points. This fills the shape exactly only
// while each edge can be seen from that centre, which holds for the convex outlines of
// roundedOutline.
void fillPolygon(SDL_Renderer* renderer, const std::vector<SDL_FPoint>& outline, SDL_Color color)
{
    if (outline.size() < 3 || color.a == 0)
        return;
    useBlendFor(renderer, color);
    SDL_FPoint centre { 0, 0 };
    for (const auto& p : outline) {
        centre.x += p.x;
        centre.y += p.y;
    }
    centre.x /= static_cast<float>(outline.size());
    centre.y /= static_cast<float>(outline.size());
    std::vector<SDL_Vertex> vertices;
    vertices.push_back({ centre, color, { 0, 0 } });
    for (const auto& p : outline)
        vertices.push_back({ p, color, { 0, 0 } });
    std::vector<int> indices;
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        indices.push_back(0);
        indices.push_back(1 + i);
        // The remainder closes the fan: with 36 points the last triangle joins vertex 36 back to
        // vertex 1, vertex 0 being the centre.
        indices.push_back(1 + (i + 1) % n);
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Both outlines need the same number of points in the same order, since point i of one is joined
// to point i of the other; outlines of unequal length draw nothing.
void fillRing(SDL_Renderer* renderer, const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner,
              SDL_Color color)
{
    if (outer.size() != inner.size() || color.a == 0)
        return;
    useBlendFor(renderer, color);
    std::vector<SDL_Vertex> vertices;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        vertices.push_back({ outer[i], color, { 0, 0 } });
        vertices.push_back({ inner[i], color, { 0, 0 } });
    }
    std::vector<int> indices;
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        // Outer points sit at even indexes and inner ones at odd, so a, b, c, d are the corners of
        // one piece of the band, cut into two triangles. For the last of 36 points, c and d wrap
        // round to 0 and 1.
        const int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = 2 * ((i + 1) % n) + 1;
        indices.insert(indices.end(), { a, b, c, b, d, c });
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target, SdlFonts& fonts, int width, int height)
    : m_renderer(renderer), m_target(target), m_fonts(fonts), m_width(width), m_height(height)
{
}

// The textures belong to the SDL renderer, so this has to run before that is destroyed;
// SdlBackend::release resets this object first for that reason. The SDL renderer, the target and
// the fonts are borrowed and left alone.
SdlRenderer::~SdlRenderer()
{
    for (auto& entry : m_images)
        for (Picture& p : entry.second)
            if (p.texture)
                SDL_DestroyTexture(p.texture);
    for (auto& entry : m_texts)
        SDL_DestroyTexture(entry.second.texture);
}

void SdlRenderer::beginFrame(Color background)
{
    // A clear reaches the whole window, bars beside a letterboxed screen too: those stay black, as the
    // bezel of the device would, and only the device screen takes the background.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, background.r, background.g, background.b, 255);
    const SDL_Rect screen { 0, 0, m_width, m_height };
    SDL_RenderFillRect(m_renderer, &screen);
}

void SdlRenderer::fillRect(const PixelRect& r, Color fill, double cornerRadius, Color stroke, double strokeWidth,
                           double alpha)
{
    const SDL_Color colour = sdlColor(fill, alpha);
    // A square, unstroked, opaque rectangle at whole pixels (the screen's background) is a plain fill.
    if (cornerRadius <= 0 && strokeWidth <= 0 && colour.a == 255 && isWhole(r)) {
        const SDL_Rect whole { static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                               static_cast<int>(r.height) };
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, 255);
        SDL_RenderFillRect(m_renderer, &whole);
        return;
    }
    const auto outer = roundedOutline(r.x, r.y, r.width, r.height, cornerRadius);
    if (strokeWidth > 0) {
        // The stroke lies inside the rectangle and takes at most half the shorter side: a stroke
        // of 8 on a height of 10 becomes 5, which leaves an inner outline of no height.
        const double sw = std::min(strokeWidth, std::min(r.width, r.height) / 2);
        // The inner radius shrinks by the stroke width, which keeps the band equally thick round
        // the corners: radius 10 with a stroke of 4 gives 6.
        const auto inner = roundedOutline(r.x + sw, r.y + sw, r.width - 2 * sw, r.height - 2 * sw,
                                          std::max(0.0, cornerRadius - sw));
        // The fill stops at the inner outline, so a translucent stroke is blended with what is
        // beneath the rectangle and not with the fill.
        fillPolygon(m_renderer, inner, colour);
        fillRing(m_renderer, outer, inner, sdlColor(stroke, alpha));
    } else {
        fillPolygon(m_renderer, outer, colour);
    }
}

// On each failure `p` is left without a texture, which is how the callers recognise a picture that
// could not be made.
void SdlRenderer::svgPicture(const std::string& path, int width, int height, Picture& p)
{
    if (width <= 0 || height <= 0) {
        diagnose("Image: cannot read the picture " + path + ": it has no size");
        return;
    }
    // SDL_PIXELFORMAT_RGBA32 is the canvas's byte order on any machine; a GL renderer takes it as it is.
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        diagnose("Image: cannot make a texture of " + path + ": " + SDL_GetError());
        return;
    }
    // The writer, when there is one, fills the texture itself and spares the buffer and its copy;
    // when it returns false the picture is drawn through memory instead.
    bool drawn = m_svgTextureWriter && m_svgTextureWriter(path, texture, width, height);
    if (!drawn) {
        // Written whole by the reader: clearing a phone screen's worth of bytes first would cost as much
        // as the copy itself.
        const std::unique_ptr<std::uint8_t[]> rgba(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width) * height * 4]);
        // The allocation gives null instead of throwing, so running out of memory ends as a
        // diagnostic and a missing picture.
        if (!rgba || !m_svgReader(path, width, height, rgba.get())) {
            diagnose("Image: cannot read the picture " + path + ": the platform could not draw it");
            SDL_DestroyTexture(texture);
            return;
        }
        if (SDL_UpdateTexture(texture, nullptr, rgba.get(), width * 4) != 0) {
            diagnose("Image: cannot make a texture of " + path + ": " + SDL_GetError());
            SDL_DestroyTexture(texture);
            return;
        }
    }
    // Nothing here tells whether the drawing covers each pixel, so it counts as not opaque and is
    // blended.
    keep(p, texture, width, height, { 0, 0, width, height }, false);
}

// `width` and `height` are the drawn size of the whole picture, while `part` is what the texture
// really holds. Only the part is counted, at 4 bytes a pixel: 1000 by 500 adds 2,000,000. Whoever
// destroys the texture before the end has to take the same amount off again.
void SdlRenderer::keep(Picture& p, SDL_Texture* texture, int width, int height, const PngPart& part, bool opaque)
{
    p.texture = texture;
    p.width = width;
    p.height = height;
    p.part = part;
    p.opaque = opaque;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    m_textureBytes += static_cast<long>(part.width) * part.height * 4;
}

bool SdlRenderer::fitsDevice(const std::string& path)
{
    const int limit = maxTextureSize();
    const auto size = pngHeaderSize(path);
    // Without a known limit or a size from the header there is nothing to compare, so the file
    // passes and the readers decide. The size tested is the file's own, not the one it is drawn
    // at.
    if (limit <= 0 || !size || (size->width <= limit && size->height <= limit))
        return true;
    diagnose("Image: " + path + " is " + std::to_string(static_cast<long long>(size->width)) + "x" +
             std::to_string(static_cast<long long>(size->height)) + " pixels, more than the device's " +
             std::to_string(limit) + ": not drawn");
    return false;
}

// Null means that the picture has yet to be loaded. A result without a texture means that loading
// failed before, and is to be taken as final.
const SdlRenderer::Picture* SdlRenderer::madePicture(const std::string& path, int width, int height,
                                                     const PngPart& shown) const
{
    const auto found = m_images.find(path);
    if (found == m_images.end() || found->second.empty())
        return nullptr;
    const std::vector<Picture>& sizes = found->second;
    // A file that could not be drawn once is not read again.
    if (!sizes.front().texture)
        return &sizes.front();
    for (const Picture& kept : sizes)
        if (kept.width == width && kept.height == height)
            return holds(kept.part, shown) ? &kept : nullptr;
    // A picture shown at a few sizes (the small and the large tick) gets a texture for each, so that none is
    // scaled up from a smaller one; past that, the largest serves, whole if one is, and is scaled as it is drawn.
    if (sizes.size() >= kSizesPerPicture)
        return &*std::max_element(sizes.begin(), sizes.end(), [](const Picture& a, const Picture& b) {
            // A whole picture ranks above any part, however large; between two of a kind the
            // larger area wins.
            const bool aWhole = holds(a.part, PngPart { 0, 0, a.width, a.height });
            const bool bWhole = holds(b.part, PngPart { 0, 0, b.width, b.height });
            return aWhole != bWhole ? bWhole : a.width * a.height < b.width * b.height;
        });
    return nullptr;
}

// Gives the visible part in the picture's own drawn pixels, or nullopt when it lies wholly off the
// screen. A 100 by 300 picture placed at y -50 on a 100 by 200 screen gives the part at 0, 50
// sized 100 by 200.
std::optional<PngPart> SdlRenderer::shownPart(const PixelRect& r, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return PngPart {};
    const SDL_Rect at { static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), width, height };
    const SDL_Rect screen { 0, 0, m_width, m_height };
    SDL_Rect onScreen;
    if (!SDL_IntersectRect(&at, &screen, &onScreen))
        return std::nullopt;
    return PngPart { onScreen.x - at.x, onScreen.y - at.y, onScreen.w, onScreen.h };
}

// Starts the clock and the count that preparePicture measures against, so it is called once before
// each run of those calls.
void SdlRenderer::beginPreparing()
{
    m_preparingSince = std::chrono::steady_clock::now();
    m_preparedThisPass = 0;
}

// False means only that the time is used up and this picture still has to be loaded, so the caller
// should ask again in a later pass. True also covers cases with nothing to do: no budget set, a
// picture off the screen, or one already made or known to fail.
bool SdlRenderer::preparePicture(const std::string& path, const PixelRect& r)
{
    const int width = static_cast<int>(std::lround(r.width));
    const int height = static_cast<int>(std::lround(r.height));
    const std::optional<PngPart> shown = shownPart(r, width, height);
    if (m_pictureBudget.count() <= 0 || !shown || madePicture(path, width, height, *shown))
        return true;
    // The first load of a pass goes ahead whatever the clock says, so each pass gets something
    // done. With a budget of 8 ms, a picture taking 20 ms is still loaded, and the next one that
    // needs loading waits.
    if (m_preparedThisPass > 0 && std::chrono::steady_clock::now() - m_preparingSince >= m_pictureBudget)
        return false;
    picture(path, width, height, *shown);
    ++m_preparedThisPass;
    return true;
}

// The reference points into the vector of sizes for this path. Adding another size may move its
// elements, so it should be used before the next call and not stored.
const SdlRenderer::Picture& SdlRenderer::picture(const std::string& path, int width, int height, const PngPart& shown)
{
    if (const Picture* made = madePicture(path, width, height, shown))
        return *made;
    std::vector<Picture>& sizes = m_images[path];
    for (Picture& kept : sizes) {
        if (kept.width != width || kept.height != height)
            continue;
        // Shown elsewhere since it was read: it is read whole this time, so a picture that moves is read
        // twice at most.
        Picture whole = load(path, width, height, PngPart { 0, 0, width, height });
        // If the second reading fails, the part already held stays in use.
        if (whole.texture) {
            SDL_DestroyTexture(kept.texture);
            // load() has already counted the new texture through keep(), so only the old one's
            // bytes come off here.
            m_textureBytes -= static_cast<long>(kept.part.width) * kept.part.height * 4;
            kept = whole;
        }
        return kept;
    }
    // A failed load is stored too, without a texture. As the first entry for its path, it stops
    // madePicture from asking for the file again.
    return sizes.emplace_back(load(path, width, height, shown));
}

SdlRenderer::Picture SdlRenderer::load(const std::string& path, int width, int height, const PngPart& part)
{
    Picture p;
    if (!fitsDevice(path))
        return p;
    // True means settled, even if the reading failed and was reported; only false lets the other
    // readers try.
    if (streamPicture(path, width, height, part, p))
        return p;
    if (m_svgReader && endsWith(path, ".svg")) {
        svgPicture(path, width, height, p);
        return p;
    }
    // Decoded straight into the texture's own format, so that making the texture is a plain copy.
    DecodedPng decoded = readPng(path);
    SDL_Surface* surface = decoded.surface;
    if (surface && width > 0 && height > 0 && (width != surface->w || height != surface->h)) {
        // If scaling fails, the surface stays at the file's size. The picture is then kept under
        // that size, and drawImage stretches it while drawing.
        if (SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
            if (SDL_SoftStretchLinear(surface, nullptr, scaled, nullptr) == 0) {
                SDL_FreeSurface(surface);
                surface = scaled;
            } else {
                SDL_FreeSurface(scaled);
            }
        }
    }
    if (surface) {
        if (SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface)) {
            keep(p, texture, surface->w, surface->h, { 0, 0, surface->w, surface->h }, decoded.opaque);
        } else {
            diagnose("Image: cannot make a texture of " + path + ": " + SDL_GetError());
        }
        SDL_FreeSurface(surface);
    } else {
        diagnose("Image: cannot read the picture " + path + ": " + decoded.error);
    }
    return p;
}

// Returns false, with `p` untouched, when another reader should try: no size, no texture, or a
// file the streaming reader leaves alone. Returns true when the matter is settled, with a texture
// in `p` on success and none after a failed reading.
bool SdlRenderer::streamPicture(const std::string& path, int width, int height, const PngPart& part, Picture& p)
{
    if (width <= 0 || height <= 0)
        return false;
    // The texture is only as large as the visible part, so a picture much larger than the screen
    // costs no more than what is seen of it.
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, part.width,
                                             part.height);
    if (!texture)
        return false;
    const int stripWidth = part.width;
    const StreamedPng streamed = streamPng(path, width, height, part,
                                           [texture, stripWidth](int y, int rows, const void* pixels, int pitch) {
        // Rows are counted from the top of the part, which is also row 0 of the texture, so `y`
        // needs no offset. A failed update returns false and ends the reading.
        const SDL_Rect strip { 0, y, stripWidth, rows };
        return SDL_UpdateTexture(texture, &strip, pixels, pitch) == 0;
    });
    if (streamed.result != StreamedPng::Result::Done) {
        SDL_DestroyTexture(texture);
        if (streamed.result == StreamedPng::Result::Unsupported)
            return false;
        diagnose("Image: cannot read the picture " + path + ": " + streamed.error);
        return true;
    }
    keep(p, texture, width, height, part, streamed.opaque);
    return true;
}

void SdlRenderer::drawImage(const std::string& path, const PixelRect& r, double alpha)
{
    const int width = static_cast<int>(std::lround(r.width));
    const int height = static_cast<int>(std::lround(r.height));
    // Only what lands on the screen is read and kept of a picture reaching past its edges (the menu's
    // background does, at the top and the bottom); nothing beyond the screen is ever seen.
    const std::optional<PngPart> shown = shownPart(r, width, height);
    if (!shown)
        return;
    const Picture& p = picture(path, width, height, *shown);
    if (!p.texture || width <= 0 || height <= 0)
        return;
    const Uint8 alphaMod = static_cast<Uint8>(std::lround(255 * std::clamp(alpha, 0.0, 1.0)));
    // Set before each draw because one texture may be drawn several times with different alphas,
    // and SDL keeps the last value with the texture.
    SDL_SetTextureAlphaMod(p.texture, alphaMod);
    // An opaque picture shown whole covers what is beneath: a copy, not a blend.
    SDL_SetTextureBlendMode(p.texture, p.opaque && alphaMod == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (width == p.width && height == p.height) {
        // At its own size: a plain copy at whole pixels.
        const SDL_Rect dst { static_cast<int>(std::lround(r.x)) + p.part.x, static_cast<int>(std::lround(r.y)) + p.part.y,
                             p.part.width, p.part.height };
        SDL_RenderCopy(m_renderer, p.texture, nullptr, &dst);
        return;
    }
    // Reached when the kept texture has another size than the one asked for. The part's offset and
    // size are scaled alike: of a picture kept 200 wide and drawn at 100, a part at x 40 and 120
    // wide lands 20 in and 60 wide.
    const double scaleX = r.width / p.width;
    const double scaleY = r.height / p.height;
    const SDL_FRect dst { static_cast<float>(r.x + p.part.x * scaleX), static_cast<float>(r.y + p.part.y * scaleY),
                          static_cast<float>(p.part.width * scaleX), static_cast<float>(p.part.height * scaleY) };
    SDL_RenderCopyF(m_renderer, p.texture, nullptr, &dst);
}

SDL_Texture* SdlRenderer::composeText(const Text& text)
{
    const TextLayout& layout = text.layout();
    // The layout refuses what the device cannot hold; this keeps the renderer safe whatever it is given.
    const int limit = maxTextureSize();
    if (limit > 0 && (layout.width > limit || layout.height > limit))
        return nullptr;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas)
        return nullptr;
    // The canvas starts fully transparent, so only the glyphs show when the texture is blended
    // over the frame.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0));
    const Color c = text.style().color;
    // Glyphs are rendered at full alpha; the colour's own alpha is applied once, in drawText.
    const SDL_Color colour { c.r, c.g, c.b, 255 };
    const double factor = text.style().align == TextAlign::Left ? 0 : text.style().align == TextAlign::Center ? 0.5 : 1;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        // The space left over in a line is shared out by alignment: a line of 60 in a layout of
        // 100 starts at 0, 20 or 40.
        const int lineX = static_cast<int>(std::lround((layout.width - line.width) * factor));
        const int lineTop = static_cast<int>(i) * layout.lineSkip;
        for (const TextRun& run : line.runs) {
            TTF_Font* font = m_fonts.font(run.face);
            if (!font)
                continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.utf8.c_str(), colour);
            if (!glyphs)
                continue;
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            // Runs of different faces are lined up on one baseline: with a layout ascent of 20, a
            // face whose ascent is 15 is placed 5 pixels lower.
            SDL_Rect dst { lineX + run.x, lineTop + layout.ascent - TTF_FontAscent(font), glyphs->w, glyphs->h };
            SDL_BlitSurface(glyphs, nullptr, canvas, &dst);
            SDL_FreeSurface(glyphs);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, canvas);
    SDL_FreeSurface(canvas);
    if (texture)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// Entries are keyed by the address of the text, which can be used again after a text dies, so a
// match counts only while the recorded owner is alive and the version agrees.
const SdlRenderer::TextTexture* SdlRenderer::textTexture(const Text& text)
{
    auto it = m_texts.find(&text);
    if (it != m_texts.end()) {
        const TextTexture& kept = it->second;
        if (kept.version == text.version() && !kept.owner.expired())
            return &kept;
        // Changed since, or another text now lives at that address.
        SDL_DestroyTexture(kept.texture);
        m_texts.erase(it);
    }
    SDL_Texture* texture = composeText(text);
    // A failure is not remembered, so the text is composed again at the next draw.
    if (!texture)
        return nullptr;
    TextTexture made;
    // This needs the text to be held by a shared_ptr. Otherwise the weak pointer is empty, counts
    // as expired, and the texture is made anew at each draw.
    made.owner = text.weak_from_this();
    made.version = text.version();
    made.texture = texture;
    made.width = text.layout().width;
    made.height = text.layout().height;
    return &m_texts.emplace(&text, made).first->second;
}

void SdlRenderer::drawText(const Text& text, const PixelRect& box, double alpha)
{
    const TextLayout& layout = text.layout();
    if (layout.width <= 0 || layout.height <= 0)
        return;
    const TextTexture* cached = textTexture(text);
    if (!cached)
        return;
    // Both alphas are joined here: drawing at 0.5 with a colour alpha of 128 gives 64. Fading a
    // text therefore does not need a new texture.
    SDL_SetTextureAlphaMod(cached->texture, static_cast<Uint8>(std::lround(255 * std::clamp(alpha, 0.0, 1.0) *
                                                                           text.style().color.a / 255.0)));
    const TextStyle& style = text.style();
    const bool fitted = style.minSize > 0 && style.box && style.box->height > 0;
    double xFactor = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Center ? 0.5 : 1;
    double yFactor = 0.5;
    // A fitted text that overflows its box even at its smallest size is cut at its end, never at its start:
    // its first line, a choice's letter, stays in sight.
    if (fitted && cached->width > box.width)
        xFactor = 0;
    if (fitted && cached->height > box.height)
        yFactor = 0;
    // A text without a fitted box may reach past `box`: centred, it sticks out equally on both
    // sides.
    SDL_FRect dst { static_cast<float>(box.x + (box.width - cached->width) * xFactor),
                    static_cast<float>(box.y + (box.height - cached->height) * yFactor),
                    static_cast<float>(cached->width), static_cast<float>(cached->height) };
    if (fitted) {
        // A text fitted to its box never draws outside it, even where its smallest size still overflows.
        const SDL_FRect clip { static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                               static_cast<float>(box.height) };
        SDL_FRect shown;
        if (!SDL_IntersectFRect(&dst, &clip, &shown))
            return;
        // The visible area is moved into the texture's own pixels. For a text 60 high in a box 40
        // high, yFactor is 0, so the source is the top 40 rows.
        const SDL_Rect src { static_cast<int>(std::lround(shown.x - dst.x)), static_cast<int>(std::lround(shown.y - dst.y)),
                             static_cast<int>(std::lround(shown.w)), static_cast<int>(std::lround(shown.h)) };
        SDL_RenderCopyF(m_renderer, cached->texture, &src, &shown);
        return;
    }
    SDL_RenderCopyF(m_renderer, cached->texture, nullptr, &dst);
}

// textTexture only looks at the address it is asked for, so without this sweep the textures of
// texts that are gone would pile up.
void SdlRenderer::endFrame()
{
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (it->second.owner.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = m_texts.erase(it);
        } else {
            ++it;
        }
    }
}

bool SdlRenderer::savePng(const std::string& path)
{
    std::string error;
    // Offscreen, the frame already lies in the target surface and is written from there; with a
    // window it has to be read back from the renderer first.
    if (m_target)
        return writePng(path, *m_target, error);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot)
        return false;
    // The file is written only if the read-back succeeded. The error text goes no further than
    // this method; the caller learns just success or failure.
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
              writePng(path, *shot, error);
    SDL_FreeSurface(shot);
    return ok;
}

} // namespace engine
