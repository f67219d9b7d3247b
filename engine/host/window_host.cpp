// The interactive loop: sleep until input, a timer or posted work is due, then one pass; the quit event ends it at once.
#include "engine/host/window_host.h"

#include "engine/backends/backend_factory.h"

namespace engine {

void runInWindow(const AppDefinition& app, const WindowOptions& options)
{
    SystemClock clock;
    Console console(Echo::On);
    auto backend = makeBackend(Surface::Window, options.device.screenWidth, options.device.screenHeight, app.title);
    RuntimeSetup setup;
    setup.device = options.device;
    setup.content = app.configure(Device(options.device));
    setup.resourceDir = options.resourceDir;
    setup.documentsDir = options.documentsDir;
    setup.ads = options.ads;
    setup.network = NetworkStart::AfterFirstFrame;
    Runtime runtime(*backend, clock, console, setup);
    auto instance = app.launch(runtime);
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
