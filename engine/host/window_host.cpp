// The interactive loop: sleep until input, a timer or posted work is due, then one pass.
#include "engine/host/window_host.h"

#include "engine/ads/house_ads.h"
#include "engine/backends/backend_factory.h"
#include "engine/net/curl_http_client.h"

#include <algorithm>

namespace engine {

void runInWindow(const AppDefinition& app, const WindowOptions& options)
{
    SystemClock clock;
    Console console(Echo::On, app.program);
    auto backend = createBackend(Surface::Window, options.device.screenWidth, options.device.screenHeight, app.title);
    RuntimeSetup setup = setupFor(app, options.device);
    setup.resourceDir = options.resourceDir;
    setup.documentsDir = options.documentsDir;
    setup.ads = options.ads ? options.ads : houseAds(HouseAdsMode::Live);
    setup.http = options.makeHttp ? options.makeHttp : curlHttpClient();
    Runtime runtime(*backend, clock, console, setup);
    auto instance = app.launch(runtime);
    if (options.afterLaunch)
        options.afterLaunch(*instance);
    while (!backend->quitRequested()) {
        runtime.runOnce();
        Milliseconds timeout = 1000;
        if (runtime.stage().needsRedraw())
            timeout = 16;
        if (auto due = runtime.loop().timers().nextDue())
            timeout = std::min(timeout, std::max<Milliseconds>(0, *due - clock.now()));
        backend->waitInput(timeout);
    }
    instance.reset();
}

} // namespace engine
