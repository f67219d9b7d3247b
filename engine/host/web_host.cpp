// The page's loop: Emscripten's main loop runs a pass per animation frame and is paused whenever the
// stage is still and nothing is posted; a due timer, posted work (an answer, a stored file) or input
// on the page resumes it. The documents folder is the one documents_pre.js mounts on IndexedDB. Before
// the launch the page decodes its pictures; after it, the texts of the first screen are laid out, and the
// loop starts once the fonts they asked for have arrived, so that the first frame is whole. Other fonts
// come when a text first needs them, and the texts are drawn again then.
#include "engine/host/web_host.h"

#include "engine/ads/house_ads.h"
#include "engine/backends/web/access_mirror.h"
#include "engine/backends/web/documents_sync.h"
#include "engine/backends/web/fetch_http_client.h"
#include "engine/backends/web/page.h"
#include "engine/backends/web/page_audio.h"
#include "engine/backends/web/page_fonts.h"
#include "engine/backends/web/page_pictures.h"
#include "engine/backends/web/web_backend.h"
#include "engine/core/console.h"
#include "engine/display/font_library.h"
#include "engine/display/text.h"
#include "engine/gui/gui_toolkit.h"
#include "engine/host/runtime.h"
#include "engine/host/shown_objects.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace engine {

namespace {

// The real clock, with the wall-clock seconds counted from a given epoch.
class EpochClock final : public Clock {
public:
    explicit EpochClock(std::optional<std::int64_t> epoch) : m_epoch(epoch) {}
    Milliseconds now() const override { return m_real.now(); }
    std::int64_t epochSeconds() const override
    {
        return m_epoch ? *m_epoch + m_real.now() / 1000 : m_real.epochSeconds();
    }

private:
    SystemClock m_real;
    std::optional<std::int64_t> m_epoch;
};

// The file of a font name's own face, under the resources.
std::string ownFontFile(const FontLibrary& fonts, const std::string& resourceDir, const std::string& name)
{
    return resourceDir + "/" + fonts.filesFor(name).front();
}

// Runs `step` in a later task of the page.
void later(std::function<void()> step)
{
    auto* held = new std::function<void()>(std::move(step));
    emscripten_async_call([](void* arg) {
        std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(arg));
        (*run)();
    }, held, 0);
}

class PageRun {
public:
    // The window and its drawing context only: the rest comes in launch(), a task of its own, so that
    // neither holds the page for long.
    PageRun(const AppDefinition& app, const PageOptions& options)
        : m_clock(options.epoch)
        , m_console(Echo::On, app.program)
        , m_backend(options.device.screenWidth, options.device.screenHeight, app.title, options.resourceDir)
    {
    }

    // The runtime and the app on it.
    void launch(const AppDefinition& app, const PageOptions& options)
    {
        RuntimeSetup setup = setupFor(app, options.device);
        setup.resourceDir = options.resourceDir;
        setup.documentsDir = DocumentsSync::kFolder;
        setup.ads = options.ads ? options.ads : houseAds(HouseAdsMode::Live);
        setup.http = [](EventLoop& loop) { return std::make_unique<FetchHttpClient>(loop); };
        setup.audio = pageAudio();
        // This build has no threads: long work runs in place (the default worker), and a large question
        // file still holds up the frames while it is read.
        setup.persistDocuments = [this](std::function<void(bool)> onDone) {
            // The answer comes from a page event; the app takes it on its loop, as one event.
            DocumentsSync::persist([this, onDone = std::move(onDone)](bool stored) {
                m_runtime->loop().posted().post([onDone, stored] {
                    if (onDone)
                        onDone(stored);
                });
            });
        };
        m_runtime = std::make_unique<Runtime>(m_backend, m_clock, m_console, setup);
        m_backend.setOnWake([this] { wake(); });
        m_backend.setOnFontArrived([this] {
            m_runtime->stage().markDirty();
            if (!m_started && !m_backend.fontsPending())
                start();
            wake();
        });
        page::fitCanvas();
        m_app = app.launch(*m_runtime);
        m_mirror = std::make_unique<AccessMirror>();
        // What seeding wrote goes to the browser's storage too, so the next visit finds it.
        m_runtime->storage().persistDocuments({});
        if (options.afterLaunch)
            options.afterLaunch(*m_app);
    }

    // Starts the loop once the texts shown first have their fonts.
    void startWhenFontsArrive()
    {
        m_runtime->stage().forEachShown([](const DisplayObject& o, Layer, double) {
            if (o.kind() == Kind::Text)
                static_cast<const Text&>(o).layout();
        });
        if (!m_backend.fontsPending())
            start();
        else
            prepareWhileFontsCome();
    }

    void pass()
    {
        m_runtime->runOnce();
        m_mirror->update(m_runtime->access(), m_runtime->content());
        if (!m_shownFirstFrame && m_backend.framesPresented() > 0) {
            m_shownFirstFrame = true;
            page::mark("numbrook-first-frame");
            prefetchFonts();
        }
        const Color band = m_runtime->stage().bands();
        if (!(band == m_band)) {
            m_band = band;
            page::setBackground(band);
        }
        if (m_runtime->stage().needsRedraw() || !m_runtime->loop().posted().empty())
            return;
        // Nothing to draw: sleep until the next timer, or until posted work or input wakes the loop.
        emscripten_pause_main_loop();
        m_asleep = true;
        if (auto due = m_runtime->loop().timers().nextDue()) {
            const Milliseconds delay = std::max<Milliseconds>(0, *due - m_clock.now());
            emscripten_async_call([](void* self) { static_cast<PageRun*>(self)->wake(); }, this,
                                  static_cast<int>(std::min<Milliseconds>(delay, 24 * 3600 * 1000)));
        }
    }

    void wake()
    {
        if (!m_asleep)
            return;
        m_asleep = false;
        emscripten_resume_main_loop();
    }

    // A screen reader activated a node's element: the press runs now, and the loop wakes to show it.
    void pressAccessNode(std::uint64_t key)
    {
        m_runtime->pressAccessNode(key);
        wake();
    }

    // A screen reader's focus moved onto a node's element: the focus ring follows it.
    void focusAccessNode(std::uint64_t key)
    {
        if (m_runtime->access().focus(key))
            wake();
    }

    Runtime& runtime() { return *m_runtime; }
    bool launched() const { return m_runtime != nullptr; }
    long frames() const { return m_backend.framesPresented(); }

private:
    // The first frame's pictures are made while its fonts are on their way, a frame's time of them a task,
    // so that the frame is drawn as soon as the fonts are there.
    void prepareWhileFontsCome()
    {
        if (m_started || m_runtime->stage().preparePictures(m_backend.renderer(), m_runtime->content(), m_runtime->images()))
            return;
        later([this] { prepareWhileFontsCome(); });
    }

    // After the first frame, the platform's own text fonts and those of the dialogs' themes come in the
    // background: what is laid out around a text when it is made (a button's icon beside its label) is
    // measured then, so its font should be there before a screen or dialog needs it. The fallback font
    // still comes only for a glyph the others lack.
    void prefetchFonts()
    {
        std::vector<std::string> names = m_runtime->gui().fontNames();
        names.push_back(kSystemFont);
        names.push_back(kSystemFontBold);
        for (const std::string& name : names)
            m_backend.prefetchFont(ownFontFile(m_runtime->fonts(), m_runtime->storage().resourceDir(), name));
    }

    void start()
    {
        m_started = true;
        emscripten_set_main_loop_arg([](void* run) { static_cast<PageRun*>(run)->pass(); }, this, 0, 0);
    }

    EpochClock m_clock;
    Console m_console;
    WebBackend m_backend;
    std::unique_ptr<Runtime> m_runtime;
    std::unique_ptr<AppInstance> m_app;
    std::unique_ptr<AccessMirror> m_mirror;
    Color m_band { 0, 0, 0, 0 };
    bool m_asleep { false };
    bool m_started { false };
    bool m_shownFirstFrame { false };
};

// The page's one run; it lives as long as the page.
std::unique_ptr<PageRun>& pageRun()
{
    static std::unique_ptr<PageRun> run;
    return run;
}

// The run once its app is launched; null before.
PageRun* launchedRun()
{
    auto& run = pageRun();
    return run && run->launched() ? run.get() : nullptr;
}

} // namespace

DeviceProfile pageDevice()
{
    return browserDeviceProfile(page::facts());
}

std::vector<std::pair<std::string, std::string>> pageParameters()
{
    return page::query();
}

std::string pageOrigin()
{
    return page::origin();
}

void runInPage(const AppDefinition& app, const PageOptions& options)
{
    auto start = std::make_shared<std::pair<AppDefinition, PageOptions>>(app, options);
    // The first screen's fonts come over the same line as everything else: asked for now, they arrive
    // while the program makes its window and its screens, not after.
    if (app.firstFonts) {
        const FontLibrary fonts(options.device.platform);
        for (const std::string& name : app.firstFonts(options.device.platform))
            PageFonts::fetchAhead(options.resourceDir, ownFontFile(fonts, options.resourceDir, name));
    }
    // Each step a task of its own, so that the page answers between them.
    page::decodePictures(options.resourceDir, [start] {
        later([start] {
            pageRun() = std::make_unique<PageRun>(start->first, start->second);
            later([start] {
                pageRun()->launch(start->first, start->second);
                page::listenForInput();
                page::installAutomation();
                later([] { pageRun()->startWhenFontsArrive(); });
            });
        });
    });
}

} // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void numbrook_wake()
{
    if (auto& run = engine::pageRun())
        run->wake();
}

// The page's element of a node was activated (a click, as assistive technology sends it).
EMSCRIPTEN_KEEPALIVE void numbrook_access_press(double key)
{
    if (auto* run = engine::launchedRun())
        run->pressAccessNode(static_cast<std::uint64_t>(key));
}

// The page's focus moved onto a node's element.
EMSCRIPTEN_KEEPALIVE void numbrook_access_focus(double key)
{
    if (auto* run = engine::launchedRun())
        run->focusAccessNode(static_cast<std::uint64_t>(key));
}

// The shown objects as a JSON array; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* numbrook_dump()
{
    nlohmann::json all = nlohmann::json::array();
    if (auto* run = engine::launchedRun())
        for (auto& o : engine::shownObjects(run->runtime().stage()))
            all.push_back(std::move(o));
    const std::string text = all.dump();
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A point in content units, in canvas pixels.
EMSCRIPTEN_KEEPALIVE void numbrook_content_to_screen(double x, double y, double* out)
{
    out[0] = out[1] = 0;
    if (auto* run = engine::launchedRun()) {
        const engine::PixelRect p = run->runtime().content().toPixels({ x, y, 0, 0 });
        out[0] = p.x;
        out[1] = p.y;
    }
}

EMSCRIPTEN_KEEPALIVE long numbrook_frames()
{
    auto& run = engine::pageRun();
    return run ? run->frames() : 0;
}

}
