// The interactive loop: sleep until input, a timer or posted work is due, then one pass; the quit event ends it at once.
#include "engine/host/window_host.h"

#include "engine/ads/house_ads.h"
#include "engine/backends/backend_factory.h"
#include "engine/core/thread_worker.h"
#include "engine/net/curl_http_client.h"

namespace engine {

std::string windowTitle(const AppDefinition& app, const DeviceProfile& device)
{
    return app.title + " — " + device.model + " " + std::to_string(device.screenWidth) + "x"
           + std::to_string(device.screenHeight);
}

void runInWindow(const AppDefinition& app, const WindowOptions& options)
{
    SystemClock clock;
    Console console(Echo::On, app.program);
    auto backend = createBackend(Surface::Window, options.device.screenWidth, options.device.screenHeight,
                                 windowTitle(app, options.device));
    RuntimeSetup setup = setupFor(app, options.device);
    setup.resourceDir = options.resourceDir;
    setup.documentsDir = options.documentsDir;
    setup.ads = options.ads ? options.ads : houseAds(HouseAdsMode::Live);
    setup.http = options.makeHttp ? options.makeHttp : curlHttpClient();
    setup.network = NetworkStart::AfterFirstFrame;
    setup.audio = deviceAudio();
    // A large question file is read off the event thread, so the frames go on meanwhile.
    setup.worker = [](EventLoop& loop) { return std::make_unique<ThreadWorker>(loop); };
    Runtime runtime(*backend, clock, console, setup);
    auto instance = app.launch(runtime);
    if (options.afterPresent)
        runtime.setOnPresent([&runtime, &options] { options.afterPresent(runtime); });
    if (options.afterLaunch)
        options.afterLaunch(*instance);
    // No cap on the wait: with nothing due the loop sleeps until input, a wake or the quit event.
    for (;;) {
        runtime.runOnce();
        if (backend->quitRequested())
            break;
        backend->waitInput(runtime.idleWait());
    }
    instance.reset();
}

} // namespace engine
