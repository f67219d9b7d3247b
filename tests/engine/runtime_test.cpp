// The runtime's wiring: it takes the ad network and the HTTP client from its host, and lets go of held
// touches whenever any network opens a full-screen ad.
#include "engine/audio/recording_audio.h"
#include "engine/backends/null/null_backend.h"
#include "engine/display/rect.h"
#include "engine/host/runtime.h"
#include "engine/net/http_client.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {
namespace {

// A network whose every show is a full-screen ad, opened at once.
class CoveringAds final : public AdSdk {
public:
    void init(const std::string&, AdTestMode, const AdRequestConfig&, AdListener) override {}
    void load(AdKind, const std::string&) override {}
    // Reports the opening from inside show itself, so the runtime has heard of it by the time the
    // caller gets control back.
    void show(AdKind, AdPlace) override { fullScreenOpened(); }
    bool isLoaded(AdKind) const override { return true; }
};

class SilentHttp final : public HttpClient {
public:
    using HttpClient::HttpClient;

protected:
    // Drops the callback, so a request never completes and no test depends on a connection.
    void start(const std::string&, std::function<void(HttpResponse)>) override {}
};

// A setup that is complete enough to launch. The refusal tests clear one field of it, so the
// exception can come only from that gap.
RuntimeSetup setup(const std::string& documents)
{
    RuntimeSetup s;
    s.device = testing_support::profile("iphone-640x1136");
    s.content = { 320, 568 };
    s.resourceDir = NUMBROOK_RESOURCE_DIR;
    s.documentsDir = documents;
    s.ads = [](const AdServices&) { return std::make_unique<CoveringAds>(); };
    s.http = [](EventLoop& loop) { return std::make_unique<SilentHttp>(loop); };
    s.audio = RecordingAudio::factory();
    return s;
}

TEST(Runtime, AFullScreenAdFromAnyNetworkCancelsTheTouchesHeldBeneathIt)
{
    testing_support::TempDir docs;
    NullBackend backend;
    ManualClock clock(0);
    Console console(Echo::Off);
    Runtime rt(backend, clock, console, setup(docs.path()));
    std::vector<TouchPhase> phases;
    auto held = rt.display().newRect(100, 100, Color::rgb(0, 0, 0));
    held->setPosition(160, 300);
    held->addTouchListener([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        return TouchResult::Claim;
    });
    rt.stage().layer(Layer::Screens).insert(held);
    rt.handlePointer({ TouchPhase::Began, 0, { 160, 300 } });
    // The show call comes between the press and the lift, while the rect still holds the touch.
    // The listener must hear Cancelled in place of the lift: the Ended sent next belongs to a
    // touch already let go and must not reach it.
    rt.ads().show(AdKind::Interstitial, AdPlace::Bottom);
    rt.handlePointer({ TouchPhase::Ended, 0, { 160, 300 } });
    EXPECT_EQ(phases, (std::vector<TouchPhase> { TouchPhase::Began, TouchPhase::Cancelled }));
}

TEST(Runtime, ALaunchWithoutAnAdNetworkOrAnHttpClientIsRefused)
{
    testing_support::TempDir docs;
    for (const bool withAds : { false, true }) {
        RuntimeSetup s = setup(docs.path());
        // One part is removed per round: without ads the network is missing and the client
        // present, with ads the reverse.
        if (withAds)
            s.http = {};
        else
            s.ads = {};
        NullBackend backend;
        ManualClock clock(0);
        Console console(Echo::Off);
        EXPECT_THROW(Runtime(backend, clock, console, s), std::invalid_argument) << withAds;
    }
}

TEST(Runtime, ALaunchWithoutAudioIsRefusedAndOneWithItSpeaksThroughIt)
{
    testing_support::TempDir docs;
    NullBackend backend;
    ManualClock clock(0);
    Console console(Echo::Off);
    RuntimeSetup s = setup(docs.path());
    s.audio = {};
    EXPECT_THROW(Runtime(backend, clock, console, s), std::invalid_argument);
    RecordingAudio* made = nullptr;
    // The factory writes the address of the audio it makes into made, which is how the test can
    // look into an object handed to the runtime. It is read only after the runtime has been built.
    s.audio = RecordingAudio::factory(&made);
    Runtime rt(backend, clock, console, s);
    ASSERT_NE(made, nullptr);
    rt.audio().speak("seven");
    EXPECT_EQ(made->spoken(), std::vector<std::string> { "seven" });
}

TEST(Runtime, TheAppNamesItselfOnTheDevice)
{
    AppDefinition app;
    app.title = "Sums";
    app.version = "2.3";
    // Turns the device's screen into the content size: 800 pixels across gives 400 units.
    app.configure = [](const Device& device) { return Size { device.screenWidth() / 2.0, 100 }; };
    const RuntimeSetup s = setupFor(app, testing_support::profile("android-800x1280"));
    // Built from the profile inside the setup, not the one passed in, because setupFor puts the
    // app's title and version there.
    const Device device(s.device);
    EXPECT_EQ(device.info(InfoItem::AppName), "Sums");
    EXPECT_EQ(device.info(InfoItem::AppVersionString), "2.3");
    EXPECT_DOUBLE_EQ(s.content.width, 400);
}

} // namespace
} // namespace engine
