// Headless launch and the pupil's actions, as the script runner and the tests take them.
#include "engine/host/harness.h"

#include "engine/ads/house_ads.h"
#include "engine/backends/backend_factory.h"
#include "engine/net/curl_http_client.h"
#include "engine/display/image.h"
#include "engine/display/renderer.h"
#include "engine/display/text.h"
#include "engine/host/shown_objects.h"

#include <thread>

namespace engine {

// Plays an app without a window: it builds an offscreen backend and a runtime on a hand-moved
// clock, launches the app on them, then feeds it touches, keys and time. Each touch or key goes
// through the runtime's own handlers, so loop work it causes has had a pass before the call
// returns. The find methods share one walk over the shown objects, and the tap methods press the
// centre of what it found.
Harness::Harness(const AppDefinition& app, HarnessOptions options)
    : m_clock(options.epoch), m_console(options.echo, app.program)
{
    m_backend = createBackend(options.surface, options.device.screenWidth, options.device.screenHeight, app.title);
    RuntimeSetup setup = setupFor(app, options.device);
    setup.resourceDir = options.resourceDir;
    setup.documentsDir = options.documentsDir;
    setup.ads = options.ads ? options.ads : houseAds(HouseAdsMode::Live);
    setup.http = options.makeHttp ? options.makeHttp : curlHttpClient();
    setup.persistDocuments = options.persistDocuments;
    setup.network = options.network;
    setup.worker = options.worker;
    // The factory gets the address of m_audio because the audio is made inside the runtime's
    // constructor, which owns it; the pointer is set only once that has run.
    setup.audio = RecordingAudio::factory(&m_audio);
    m_runtime = std::make_unique<Runtime>(*m_backend, m_clock, m_console, setup);
    m_app = app.launch(*m_runtime);
    // One pass before the constructor returns, so that work the start-up left on the loop has its
    // turn before the first tap or wait.
    m_runtime->loop().runOnce();
}

Harness::~Harness()
{
    // The app goes first because it runs on the runtime, and the backend last because the
    // runtime's destructor still calls its renderer.
    m_app.reset();
    m_runtime.reset();
    m_backend.reset();
}

void Harness::advance(Milliseconds ms)
{
    m_runtime->loop().advance(m_clock, ms);
    m_runtime->afterPass();
}

void Harness::key(Key key, bool shift)
{
    m_runtime->handleKey({ key, KeyPhase::Pressed, shift });
    m_runtime->handleKey({ key, KeyPhase::Released, shift });
}

void Harness::pointer(TouchPhase phase, double x, double y)
{
    m_runtime->handlePointer({ phase, 0, { x, y } });
}

void Harness::down(double x, double y) { pointer(TouchPhase::Began, x, y); }
void Harness::move(double x, double y) { pointer(TouchPhase::Moved, x, y); }
void Harness::up(double x, double y) { pointer(TouchPhase::Ended, x, y); }

void Harness::tap(double x, double y)
{
    down(x, y);
    // The manual clock does not move between the two, so a tap takes no app time; a long press
    // needs down, advance, then up.
    up(x, y);
}

std::optional<Bounds> Harness::findShown(const std::function<bool(const DisplayObject&)>& matches) const
{
    // Visited back to front, so the last match is the topmost.
    std::optional<Bounds> found;
    m_runtime->stage().forEachShown([&](const DisplayObject& o, Layer, double) {
        if (matches(o))
            found = o.contentBounds();
    });
    return found;
}

std::optional<Bounds> Harness::findText(const std::string& text) const
{
    return findShown([&](const DisplayObject& o) {
        // The kind is tested first, which is what makes the static_cast valid.
        return o.kind() == Kind::Text && static_cast<const Text&>(o).text() == text;
    });
}

std::optional<Bounds> Harness::findImage(const std::string& file) const
{
    return findShown([&](const DisplayObject& o) {
        return o.kind() == Kind::Image && static_cast<const Image&>(o).file() == file;
    });
}

std::optional<Bounds> Harness::findId(const std::string& id) const
{
    return findShown([&](const DisplayObject& o) { return o.id() == id; });
}

bool Harness::tapText(const std::string& text)
{
    const auto b = findText(text);
    if (!b)
        return false;
    // Bounds at x 100, y 200, 80 wide and 20 high are tapped at (140, 210). The touch is routed by
    // position, so true means the text was found, not that something reacted.
    tap(b->centre().x, b->centre().y);
    return true;
}

bool Harness::tapImage(const std::string& file)
{
    const auto b = findImage(file);
    if (!b)
        return false;
    tap(b->centre().x, b->centre().y);
    return true;
}

std::vector<nlohmann::json> Harness::dump() const
{
    return shownObjects(m_runtime->stage());
}

bool Harness::shot(const std::string& path)
{
    m_runtime->drawFrame();
    return m_backend->renderer().savePng(path);
}

bool Harness::settle(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    EventLoop& loop = m_runtime->loop();
    m_runtime->startNetwork();
    for (;;) {
        loop.runOnce();
        // Both must hold: work that has finished may have left its result posted, and that result
        // may start more work when it runs.
        if (loop.backgroundWork() == 0 && loop.posted().empty())
            return true;
        // Tested after a pass, so even a zero limit runs one. With 12 ms and work still pending,
        // passes come at about 0, 5, 10 and 15 ms, and the last gives false.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace engine
