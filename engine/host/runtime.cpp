// Wiring of one launch, and the pass that turns backend input into events and changes into frames.
#include "engine/host/runtime.h"

#include "engine/core/inline_worker.h"
#include "engine/display/renderer.h"
#include "engine/gui/gui_toolkit.h"
#include "engine/host/app.h"
#include "engine/screens/screen_manager.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace engine {

// Builds one launch from a setup and runs its passes: input is drained event by event, the loop
// runs, the focus ring and accessibility tree catch up, and a frame is drawn if the stage is due.
// Callbacks put on the backend, which outlives the launch, are taken off again in the destructor.
// Input handlers each run a loop pass of their own, so the effects of one event are in place
// before the next is taken.
RuntimeSetup setupFor(const AppDefinition& app, DeviceProfile device)
{
    // What the platform reports about the app comes from the app, never from the device.
    device.info[static_cast<std::size_t>(InfoItem::AppName)] = app.title;
    device.info[static_cast<std::size_t>(InfoItem::AppVersionString)] = app.version;
    RuntimeSetup setup;
    // The app's configuration sees the name and version set above; this must come before the
    // profile is moved away on the next line.
    setup.content = app.configure(Device(device));
    setup.device = std::move(device);
    return setup;
}

Runtime::Runtime(Backend& backend, Clock& clock, Console& console, const RuntimeSetup& setup)
    : m_backend(backend)
    , m_console(console)
    , m_loop(clock)
    , m_device(setup.device)
    , m_content(setup.device.screenWidth, setup.device.screenHeight, setup.content.width, setup.content.height)
    , m_storage(setup.resourceDir, setup.documentsDir, &console, setup.persistDocuments)
    , m_fontLibrary(setup.device.platform)
    , m_images(m_storage, m_content)
    , m_tweens(m_loop, m_stage)
    , m_input(m_stage)
    , m_keys(m_stage, m_input)
    , m_access(m_stage, accessFocusOf(m_keys))
{
    // Checked before any callback is put on the backend: when a constructor throws, the destructor
    // does not run, and nothing would take them off.
    if (!setup.ads || !setup.http || !setup.audio)
        throw std::invalid_argument("a launch needs an ad network, an HTTP client and audio from its host");
    // A backend that reports no limit leaves the value from the device profile. This has to
    // precede limitDrawing, which reads the limit back from the device.
    if (backend.maxTextureSize() > 0)
        m_device.setInfo(InfoItem::MaxTextureSize, std::to_string(backend.maxTextureSize()));
    auto shaper = std::make_shared<TextShaper>(backend.fonts(), m_fontLibrary, m_storage.resourceDir(),
                                               m_content.pixelsPerUnit());
    limitDrawing(*shaper);
    m_display = std::make_unique<Display>(shaper, m_images);
    m_device.setInfo(InfoItem::TextureMemoryUsed, "0");
    // A post may come from another thread while the host sleeps between passes; waking the backend
    // gets it run without waiting for input or a timer. Set before the worker and the HTTP client
    // exist, since both are given the loop.
    m_loop.posted().setOnPosted([&backend] { backend.wake(); });
    m_worker = setup.worker ? setup.worker(m_loop) : std::make_unique<InlineWorker>();
    m_http = setup.http(m_loop);
    // Held before the ads and the app are created, so requests they make at start-up wait as well.
    if (setup.network == NetworkStart::AfterFirstFrame)
        m_http->hold();
    buildStatusBar();
    m_audio = setup.audio(clock, console);
    m_screens = std::make_unique<ScreenManager>(m_stage, m_tweens, m_console);
    m_gui = std::make_unique<GuiToolkit>(
        GuiServices(m_loop, m_console, m_storage, m_images, m_content, *m_display, m_stage, m_tweens));
    m_ads = setup.ads(AdServices(m_loop, m_console, m_content, *m_display, m_stage));
    // A full-screen ad covers whatever a finger holds, so the press must not land once the ad is gone.
    m_ads->setOnFullScreenOpen([this] { m_input.cancelAll(); });
}

Runtime::~Runtime()
{
    // The backend outlives this launch.
    m_backend.renderer().setOnDiagnostic({});
    // The client goes while the loop and its wake callback still work, because its thread may post
    // until it has stopped. Only then is the callback, which refers to the backend, removed.
    m_http.reset();
    m_loop.posted().setOnPosted({});
    m_ads.reset();
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        Group& layer = m_stage.layer(static_cast<Layer>(i));
        // Children leave from the last to the first while the stage, input and focus members are
        // still alive; those are destroyed only after this body ends.
        while (layer.numChildren() > 0)
            layer.remove(*layer.child(layer.numChildren() - 1));
    }
}

void Runtime::limitDrawing(TextShaper& shaper)
{
    // What the device cannot hold is refused, with one console line, rather than drawn at any cost.
    const int limit = std::atoi(m_device.info(InfoItem::MaxTextureSize).value_or("0").c_str());
    auto report = [this](const std::string& line) { m_console.print(line); };
    shaper.setMaxTextureSize(limit);
    shaper.setOnDiagnostic(report);
    m_backend.renderer().setMaxTextureSize(limit);
    m_backend.renderer().setOnDiagnostic(report);
    m_images.setOnDiagnostic(report);
}

void Runtime::buildStatusBar()
{
    // A plain bar with a clock, as a phone shows it until the app hides it.
    const Bounds screen = m_content.visibleBounds();
    m_statusBar = m_display->newGroup();
    auto bar = m_display->newRect(screen.width, 20, Color::rgb(0, 0, 0, 200));
    bar->setAnchor(0, 0);
    bar->setPosition(screen.x, screen.y);
    m_statusBar->insert(bar);
    auto time = m_display->newText("9:41", kSystemFontBold, 12, Color::rgb(255, 255, 255));
    // Measured from the visible bounds, not from 0, as these need not start at the content's
    // origin. The 10 is half the bar's height of 20; bounds from x -20 and 360 wide put the clock
    // at x 160.
    time->setPosition(screen.x + screen.width / 2, screen.y + 10);
    m_statusBar->insert(time);
    m_stage.layer(Layer::System).insert(m_statusBar);
}

void Runtime::setStatusBar(StatusBar state)
{
    // The device's record and the drawn bar change together, so what the app reads agrees with
    // what is shown. Hiding keeps the group in its layer for showing again.
    m_device.setStatusBar(state);
    m_statusBar->setVisible(state == StatusBar::Shown);
}

void Runtime::handlePointer(const PointerEvent& event)
{
    if (event.phase == TouchPhase::Began)
        m_keys.onTouch();
    m_input.handle(event);
    m_loop.runOnce();
    afterPass();
}

void Runtime::handleKey(const KeyEvent& event)
{
    m_keys.handle(event);
    m_loop.runOnce();
    afterPass();
}

// Static, as the constructor calls it while members are still being initialised. The callbacks
// hold a reference to the key focus, so it must outlive whoever keeps them; m_keys is declared
// before m_access for that.
AccessFocus Runtime::accessFocusOf(KeyFocus& keys)
{
    AccessFocus focus;
    focus.press = [&keys](DisplayObject& object) { keys.press(object); };
    focus.focusOn = [&keys](const std::shared_ptr<DisplayObject>& object) { return keys.focusOn(object); };
    focus.focused = [&keys] { return keys.focused(); };
    return focus;
}

bool Runtime::pressAccessNode(std::uint64_t key)
{
    // The tree as it is now, not as the mirror last saw it.
    afterPass();
    // The result is kept before the loop runs, since the press may remove the very node it was
    // made on.
    const bool pressed = m_access.press(key);
    m_loop.runOnce();
    afterPass();
    return pressed;
}

void Runtime::afterPass()
{
    // The focus is refreshed first because the tree asks it where the ring is; the other way
    // round, the tree would describe the ring's place before this pass.
    m_keys.refresh();
    m_access.update(m_loop.clock().now());
}

void Runtime::runOnce()
{
    InputEvent event;
    while (m_backend.pollInput(event)) {
        switch (event.kind) {
        case InputKind::Pointer: {
            PointerEvent p = event.pointer;
            // The backend reports screen positions, while handlePointer takes content units;
            // callers that already have content units go to it directly.
            p.position = m_content.toContent(p.position.x, p.position.y);
            handlePointer(p);
            break;
        }
        case InputKind::Key:
            handleKey(event.key);
            break;
        case InputKind::Exposed:
            // Nothing in the app changed, but the window's picture has to be drawn again, so the
            // stage is made due for the check below.
            m_stage.markDirty();
            break;
        }
    }
    // Runs even when no input came, so that timers and posted work go on.
    m_loop.runOnce();
    afterPass();
    // A frame whose pictures are still being made waits for them (the stage stays due): the last frame
    // stays on the screen meanwhile.
    if (m_stage.needsRedraw() && m_stage.preparePictures(m_backend.renderer(), m_content, m_images)) {
        drawFrame();
        m_backend.present();
        if (m_onPresent)
            m_onPresent();
    }
}

void Runtime::drawFrame()
{
    m_stage.draw(m_backend.renderer(), m_content, m_images);
    m_device.setInfo(InfoItem::TextureMemoryUsed, std::to_string(m_backend.textureMemoryUsed()));
    // The release is posted rather than called, so it runs in a later loop pass, after runOnce has
    // presented this frame. The flag keeps a second frame drawn before that pass from posting it
    // again.
    if (m_http->held() && !m_networkReleasing) {
        m_networkReleasing = true;
        m_loop.posted().post([this] { m_http->release(); });
    }
}

Milliseconds Runtime::idleWait() const
{
    constexpr Milliseconds kFrame = 16;
    Milliseconds wait = m_stage.needsRedraw() ? kFrame : kWaitForever;
    if (auto due = m_loop.timers().nextDue()) {
        const Milliseconds untilDue = std::max<Milliseconds>(0, *due - m_loop.clock().now());
        // The forever value is a marker, so it is replaced rather than compared. With a redraw
        // due, a timer 5 ms away gives 5 and one 40 ms away gives 16; without a redraw the latter
        // gives 40. An overdue timer gives 0.
        wait = wait == kWaitForever ? untilDue : std::min(wait, untilDue);
    }
    return wait;
}

} // namespace engine
