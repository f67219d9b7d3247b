// The stage: a background colour and the layers drawn over it, bottom to top.
#pragma once

#include "engine/display/group.h"
#include "engine/display/renderer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

class ContentArea;
class ImageFiles;

enum class Layer {
    Screens,       // The screens' views.
    Overlay,       // Groups that live outside every screen's view, drawn above the screens.
    Banner,        // The ad banner.
    Dialog,        // Modal layers and dialog windows.
    Interstitial,  // Full-screen ads, above everything the app draws.
    System,        // The device's own furniture (the status bar stand-in).
};
constexpr std::size_t kLayerCount = 6;
const char* layerName(Layer layer);

class Stage {
public:
    Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage();

    Group& layer(Layer which) { return *m_layers[static_cast<std::size_t>(which)]; }
    const Group& layer(Layer which) const { return *m_layers[static_cast<std::size_t>(which)]; }

    // Shows wherever nothing is drawn. Setting it makes the bands the same colour.
    void setBackground(Color color);
    Color background() const { return m_background; }
    // The bands beside the content area, where a screen whose pictures cover the content area (and hide
    // its background) wants the colour those pictures end in.
    void setBands(Color color);
    Color bands() const { return m_bands ? *m_bands : m_background; }

    void markDirty()
    {
        m_dirty = true;
        ++m_changes;
    }
    // Grows with every change marked, drawn or not: what follows the display without drawing it (the
    // accessibility tree) compares it with the count it last saw.
    std::uint64_t changes() const { return m_changes; }
    // Something changed since the last frame, or an animation is running.
    bool needsRedraw() const { return m_dirty || m_animations > 0; }
    // Animations keep the stage redrawing while they run.
    void beginAnimation() { ++m_animations; }
    void endAnimation() { if (m_animations > 0) --m_animations; }

    void draw(Renderer& renderer, const ContentArea& content, const ImageFiles& images);
    // Makes the pictures the next frame shows, as far as the renderer's pass allows (see
    // Renderer::preparesPictures); true when all are there and the frame can be drawn.
    bool preparePictures(Renderer& renderer, const ContentArea& content, const ImageFiles& images) const;
    int frameCount() const { return m_frames; }

    // The layer is visible and holds a visible object: what decides where keys and screen readers may go
    // (nowhere but a full-screen ad that shows, nowhere but a dialog that shows).
    bool layerShowsSomething(Layer which) const;
    // Every shown object under `p` that takes input, topmost first; a group comes after what it holds.
    std::vector<DisplayPtr> inputCandidates(Point p) const;
    // Visits every shown object back to front, with the alpha it is drawn at.
    void forEachShown(const std::function<void(const DisplayObject&, Layer, double alpha)>& visit) const;

private:
    std::array<GroupPtr, kLayerCount> m_layers;
    Color m_background { 0, 0, 0, 255 };
    std::optional<Color> m_bands;
    bool m_dirty { true };
    std::uint64_t m_changes { 1 };
    int m_animations { 0 };
    int m_frames { 0 };
};

} // namespace engine
