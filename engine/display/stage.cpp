// Walking the layers: drawing, input candidates and visits.
#include "engine/display/stage.h"

#include "engine/display/content_area.h"
#include "engine/display/image.h"
#include "engine/display/image_files.h"
#include "engine/display/rect.h"
#include "engine/display/text.h"

#include <algorithm>

namespace engine {

namespace {

// The root of one layer; the stage makes one for each entry of m_layers and ties it to itself
// through m_stage.
class LayerGroup final : public Group {
public:
    static std::shared_ptr<LayerGroup> make() { return std::shared_ptr<LayerGroup>(new LayerGroup()); }
};

// Walks a frame as drawing it would, only to make the pictures it shows.
class PicturePreparer final : public Renderer {
public:
    explicit PicturePreparer(Renderer& real) : m_real(real) {}
    bool ready() const { return m_ready; }

    void beginFrame(Color) override {}
    void fillRect(const PixelRect&, Color, double, Color, double, double) override {}
    void drawImage(const std::string& path, const PixelRect& r, double) override
    {
        // One picture that is not there yet holds back the whole frame, but the walk goes on, so
        // later pictures can still use what time the pass has left.
        if (!m_real.preparePicture(path, r))
            m_ready = false;
    }
    void drawText(const Text&, const PixelRect&, double) override {}
    void endFrame() override {}
    bool savePng(const std::string&) override { return false; }

private:
    Renderer& m_real;
    bool m_ready { true };
};

// Draws a subtree back to front. `origin` is the sum of the enclosing groups' positions in content
// units: a group at (10, 20) inside one at (100, 0) gives its children (110, 20). Alpha multiplies
// on the way down, so 0.5 inside 0.5 draws at 0.25.
void drawObject(const DisplayObject& o, Point origin, double alpha, Renderer& r, const ContentArea& content,
                const ImageFiles& images)
{
    if (!o.isVisible())
        return;
    alpha *= o.alpha();
    // Ends the walk for a group's children too, so preparePictures(), which shares this walk, asks
    // for no pictures under a fully transparent group.
    if (alpha <= 0)
        return;
    switch (o.kind()) {
    case Kind::Group: {
        const auto& g = static_cast<const Group&>(o);
        const Point inner { origin.x + g.x(), origin.y + g.y() };
        for (const auto& c : g.children())
            drawObject(*c, inner, alpha, r, content, images);
        break;
    }
    case Kind::Rect: {
        const auto& rect = static_cast<const Rect&>(o);
        Bounds b = rect.localBounds();
        b.x += origin.x;
        b.y += origin.y;
        // toPixels() converts only the box, so the radius and stroke width are scaled here.
        const double s = content.pixelsPerUnit();
        r.fillRect(content.toPixels(b), rect.fill(), rect.cornerRadius() * s, rect.strokeColor(), rect.strokeWidth() * s,
                   alpha);
        break;
    }
    case Kind::Image: {
        const auto& image = static_cast<const Image&>(o);
        Bounds b = image.localBounds();
        b.x += origin.x;
        b.y += origin.y;
        if (auto path = images.resolveToDraw(image.file()))
            r.drawImage(*path, content.toPixels(b), alpha);
        break;
    }
    case Kind::Text: {
        const auto& text = static_cast<const Text&>(o);
        Bounds b = text.localBounds();
        b.x += origin.x;
        b.y += origin.y;
        r.drawText(text, content.toPixels(b), alpha);
        break;
    }
    }
}

// Appends what lies under `p`, children last to first because the last drawn is on top. Alpha is
// not looked at, so a transparent object can still be hit.
void collect(const DisplayPtr& o, Point p, Point origin, std::vector<DisplayPtr>& out)
{
    if (!o->isVisible() || !o->takesInput())
        return;
    if (o->kind() == Kind::Group) {
        const auto& g = static_cast<const Group&>(*o);
        if (!g.inputEnabled())
            return;
        const Point inner { origin.x + g.x(), origin.y + g.y() };
        // A group's own box is never tested: it counts as hit when a descendant was. If `out` held
        // 2 entries before the children and 3 after, the group becomes the fourth.
        const std::size_t before = out.size();
        const auto& children = g.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            collect(*it, p, inner, out);
        if (out.size() > before)
            out.push_back(o);
        return;
    }
    Bounds b = o->localBounds();
    b.x += origin.x;
    b.y += origin.y;
    if (b.contains(p))
        out.push_back(o);
}

// Parents come before their children. Unlike drawObject(), this does not stop at alpha 0, so the
// visitor is also handed fully transparent objects.
void visitObject(const DisplayObject& o, Layer layer, double alpha,
                 const std::function<void(const DisplayObject&, Layer, double)>& visit)
{
    if (!o.isVisible())
        return;
    alpha *= o.alpha();
    visit(o, layer, alpha);
    if (o.kind() == Kind::Group)
        for (const auto& c : static_cast<const Group&>(o).children())
            visitObject(*c, layer, alpha, visit);
}

} // namespace

const char* layerName(Layer layer)
{
    switch (layer) {
    case Layer::Screens: return "screens";
    case Layer::Overlay: return "overlay";
    case Layer::Banner: return "banner";
    case Layer::Dialog: return "dialog";
    case Layer::Interstitial: return "interstitial";
    case Layer::System: return "system";
    }
    return "?";
}

Stage::Stage()
{
    for (auto& l : m_layers) {
        l = LayerGroup::make();
        l->m_stage = this;
    }
}

Stage::~Stage()
{
    // A layer still held elsewhere must not keep a pointer to a destroyed stage.
    for (auto& l : m_layers)
        l->m_stage = nullptr;
}

// Looks only at the layer's direct children, so a visible group counts even when it is empty.
bool Stage::layerShowsSomething(Layer which) const
{
    const Group& l = layer(which);
    if (!l.isVisible())
        return false;
    return std::any_of(l.children().begin(), l.children().end(), [](const DisplayPtr& c) { return c->isVisible(); });
}

void Stage::setBackground(Color color)
{
    // With bands set, the same background colour still has work to do: the bands must fall back to
    // it.
    if (color == m_background && !m_bands)
        return;
    m_background = color;
    m_bands.reset();
    m_dirty = true;
}

void Stage::setBands(Color color)
{
    // Compares with the colour in effect, so asking for the background's colour while no bands are
    // set leaves m_bands empty.
    if (color == bands())
        return;
    m_bands = color;
    m_dirty = true;
}

void Stage::draw(Renderer& renderer, const ContentArea& content, const ImageFiles& images)
{
    renderer.beginFrame(bands());
    // The frame starts filled with the bands' colour, so the content area needs its own fill only
    // when the two colours differ.
    if (!(bands() == m_background))
        renderer.fillRect(content.toPixels({ 0, 0, content.width(), content.height() }), m_background, 0,
                          Color::rgb(0, 0, 0, 0), 0, 1.0);
    for (const auto& l : m_layers)
        drawObject(*l, { 0, 0 }, 1.0, renderer, content, images);
    renderer.endFrame();
    // A running animation still keeps needsRedraw() true through its own count.
    m_dirty = false;
    ++m_frames;
}

bool Stage::preparePictures(Renderer& renderer, const ContentArea& content, const ImageFiles& images) const
{
    if (!renderer.preparesPictures())
        return true;
    renderer.beginPreparing();
    PicturePreparer preparer(renderer);
    // The same walk as draw(), so the paths and pixel boxes asked for match those the frame will
    // draw. The dirty flag and frame count stay untouched, and a false result means calling again
    // on a later pass.
    for (const auto& l : m_layers)
        drawObject(*l, { 0, 0 }, 1.0, preparer, content, images);
    return preparer.ready();
}

std::vector<DisplayPtr> Stage::inputCandidates(Point p) const
{
    std::vector<DisplayPtr> out;
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        const auto& children = (*it)->children();
        if (!(*it)->inputEnabled() || !(*it)->isVisible())
            continue;
        // Starts at the children, so the layer's own group never becomes a candidate.
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            collect(*c, p, { 0, 0 }, out);
    }
    return out;
}

void Stage::forEachShown(const std::function<void(const DisplayObject&, Layer, double)>& visit) const
{
    // The index doubles as the Layer value, so m_layers must keep the order of the enum.
    for (std::size_t i = 0; i < kLayerCount; ++i)
        for (const auto& c : m_layers[i]->children())
            visitObject(*c, static_cast<Layer>(i), 1.0, visit);
}

} // namespace engine

