// Headless play: an app on an offscreen surface and a manual clock, driven by taps and waits.
// The command line's --headless mode and the tests use this same class.
#pragma once

#include "engine/backends/backend_factory.h"
#include "engine/audio/recording_audio.h"
#include "engine/host/app.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"
#include "engine/host/runtime.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HarnessOptions {
    // Offscreen draws real pixels for screenshots; Null draws nothing, for tests of logic alone.
    Surface surface { Surface::Offscreen };
    DeviceProfile device;
    std::string resourceDir;
    std::string documentsDir;
    std::int64_t epoch { 0 };
    Echo echo { Echo::Off };
    // The ad network; none given: the house network, live.
    AdSdkFactory ads;
    // Empty: the real HTTP client.
    HttpClientFactory makeHttp;
    // Empty: written files count as stored.
    PersistDocuments persistDocuments;
    // The headless program holds the request for its first shot (or settle), as a window holds it for its first frame.
    NetworkStart network { NetworkStart::AtOnce };
    // Empty: long work runs in place, so that a headless run is the same every time.
    WorkerFactory worker;
};

class Harness {
public:
    // Launches the app: its display configuration, then its start-up.
    Harness(const AppDefinition& app, HarnessOptions options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Runtime& runtime() { return *m_runtime; }
    Console& console() { return m_console; }
    ManualClock& clock() { return m_clock; }
    AppInstance* app() { return m_app.get(); }
    // Nothing is played headless; what the app asked to be spoken and played is kept here.
    RecordingAudio& audio() { return *m_audio; }

    // Moves the manual clock on, firing every timer at its moment.
    void advance(Milliseconds ms);
    // Content coordinates.
    void down(double x, double y);
    void move(double x, double y);
    void up(double x, double y);
    void tap(double x, double y);
    // Presses and releases a key.
    void key(Key key, bool shift = false);
    // Taps the centre of the topmost shown text showing exactly `text`; false when there is none.
    bool tapText(const std::string& text);
    // Taps the centre of the topmost shown image of that resource file; false when there is none.
    bool tapImage(const std::string& file);
    std::optional<Bounds> findText(const std::string& text) const;
    std::optional<Bounds> findImage(const std::string& file) const;
    // The topmost shown object with that id.
    std::optional<Bounds> findId(const std::string& id) const;
    bool showsText(const std::string& text) const { return findText(text).has_value(); }
    // Every shown object: kind, text or image, x, y (top left), width, height, alpha, layer and id; a text
    // adds the size it is drawn at and the extent of its lines (inkWidth, inkHeight), which a box that is
    // too small for it shows larger than its width and height.
    std::vector<nlohmann::json> dump() const;
    // Draws a frame and saves the device screen; false on the null surface, which has no pixels.
    bool shot(const std::string& path);
    // Waits, in real time and for at most `limit`, until no background work is pending and all it posted has run.
    // Requests still held for the first frame leave first.
    bool settle(std::chrono::milliseconds limit);

private:
    std::optional<Bounds> findShown(const std::function<bool(const DisplayObject&)>& matches) const;
    void pointer(TouchPhase phase, double x, double y);

    ManualClock m_clock;
    Console m_console;
    std::unique_ptr<Backend> m_backend;
    RecordingAudio* m_audio { nullptr };  // Owned by the runtime.
    std::unique_ptr<Runtime> m_runtime;
    std::unique_ptr<AppInstance> m_app;
};

} // namespace engine
