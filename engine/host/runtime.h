// One launch of an app on a backend: the loop, the stage, input, storage, the device and the services apps use.
#pragma once

#include "engine/access/access_tree.h"
#include "engine/ads/ad_sdk.h"
#include "engine/audio/audio.h"
#include "engine/backends/backend.h"
#include "engine/core/console.h"
#include "engine/core/event_loop.h"
#include "engine/device/device.h"
#include "engine/display/content_area.h"
#include "engine/display/display.h"
#include "engine/display/font_library.h"
#include "engine/display/image_files.h"
#include "engine/display/stage.h"
#include "engine/display/tweens.h"
#include "engine/input/input_router.h"
#include "engine/input/key_focus.h"
#include "engine/net/http_client.h"
#include "engine/storage/storage.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GuiToolkit;
class ScreenManager;

struct AppDefinition;

// When the launch's HTTP requests leave: at once, or in the pass after its first frame, so that starting
// the network (loading its libraries, a thread) never delays what the user sees first.
enum class NetworkStart { AtOnce, AfterFirstFrame };

// Everything a host decides about a launch. The runtime makes nothing it is not given: the host picks the
// ad network, the HTTP client and the audio, so that each platform can give its own.
struct RuntimeSetup {
    DeviceProfile device;
    Size content;  // The content area the app's display configuration chose for the device.
    std::string resourceDir;
    std::string documentsDir;
    AdSdkFactory ads;
    HttpClientFactory http;
    // Where written files are not durable at once (a browser's storage): what stores them.
    PersistDocuments persistDocuments;
    NetworkStart network { NetworkStart::AtOnce };
    AudioFactory audio;
};

// A setup for the app on that device: the device as the app names itself on it, and the content area
// the app's display configuration chooses for it. The host adds folders, ads and HTTP.
RuntimeSetup setupFor(const AppDefinition& app, DeviceProfile device);

class Runtime {
public:
    // Throws std::invalid_argument when the setup lacks the ad network, the HTTP client or the audio.
    Runtime(Backend& backend, Clock& clock, Console& console, const RuntimeSetup& setup);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Backend& backend() { return m_backend; }
    Clock& clock() { return m_loop.clock(); }
    EventLoop& loop() { return m_loop; }
    Console& console() { return m_console; }
    Stage& stage() { return m_stage; }
    const ContentArea& content() const { return m_content; }
    const Storage& storage() const { return m_storage; }
    Device& device() { return m_device; }
    const FontLibrary& fonts() const { return m_fontLibrary; }
    const ImageFiles& images() const { return m_images; }
    const Display& display() const { return *m_display; }
    Tweens& tweens() { return m_tweens; }
    InputRouter& input() { return m_input; }
    KeyFocus& keys() { return m_keys; }
    AccessTree& access() { return m_access; }
    ScreenManager& screens() { return *m_screens; }
    GuiToolkit& gui() { return *m_gui; }
    AdSdk& ads() { return *m_ads; }
    HttpClient& http() { return *m_http; }
    Audio& audio() { return *m_audio; }

    // Shows or hides the stand-in of the device's status bar.
    void setStatusBar(StatusBar state);

    // Takes one pointer event in content units.
    void handlePointer(const PointerEvent& event);
    // Takes one key event.
    void handleKey(const KeyEvent& event);
    // The key focus as the accessibility tree uses it: its press, its ring and where the ring is.
    static AccessFocus accessFocusOf(KeyFocus& keys);
    // Presses a node of the accessibility tree, as a screen reader's activation does: exactly what a quick
    // tap of Return on it would run. False when the tree holds no such button.
    bool pressAccessNode(std::uint64_t key);
    // After a pass of the loop: what follows the stage's changes (the focus ring, the accessibility tree).
    void afterPass();
    // Drains the backend's input, runs one loop pass and draws when something changed.
    void runOnce();
    // Draws a frame now, whether or not anything changed.
    void drawFrame();
    // Lets requests held for the first frame leave now.
    void startNetwork() { m_http->release(); }
    // How long the loop may sleep before its next pass when no input comes: until the next timer,
    // a frame's time while something animates, or kWaitForever.
    Milliseconds idleWait() const;

private:
    void limitDrawing(TextShaper& shaper);
    void buildStatusBar();

    Backend& m_backend;
    Console& m_console;
    EventLoop m_loop;
    Device m_device;
    ContentArea m_content;
    Storage m_storage;
    FontLibrary m_fontLibrary;
    ImageFiles m_images;
    Stage m_stage;
    std::unique_ptr<Display> m_display;
    Tweens m_tweens;
    InputRouter m_input;
    KeyFocus m_keys;
    AccessTree m_access;
    GroupPtr m_statusBar;
    // Before the screens, so that it outlives them: a screen may silence speech as it goes.
    std::unique_ptr<Audio> m_audio;
    std::unique_ptr<ScreenManager> m_screens;
    std::unique_ptr<GuiToolkit> m_gui;
    std::unique_ptr<AdSdk> m_ads;
    // Last, so that it goes first: its worker thread posts to the loop.
    std::unique_ptr<HttpClient> m_http;
    bool m_networkReleasing { false };
};

} // namespace engine
