// libFuzzer target: plays arbitrary text as a headless script on a small app over the null backend, and
// stops on any crash, sanitizer report or exit code the runner does not promise (0, 1 or 2).
#include "engine/device/device_profile.h"
#include "engine/display/rect.h"
#include "engine/display/text.h"
#include "engine/host/harness.h"
#include "engine/host/runtime.h"
#include "engine/host/script_runner.h"
#include "engine/net/http_client.h"
#include "fuzz_launch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Something for every command to find: a text, a box with an id that writes to the console when
// tapped, and a timer that fires once.
class SmallApp final : public engine::AppInstance {
public:
    SmallApp(const engine::Display& display, engine::Stage& stage, engine::EventLoop& loop, engine::Console& console)
    {
        auto box = display.newRect(100, 40, engine::Color::rgb(0, 0, 0));
        box->setPosition(160, 200);
        box->setId("box");
        box->addTapListener([&console](const engine::TapEvent&) {
            console.print("tapped");
            return true;
        });
        stage.layer(engine::Layer::Screens).insert(box);
        auto text = display.newText("Go", engine::kSystemFont, 16);
        text->setPosition(160, 200);
        stage.layer(engine::Layer::Screens).insert(text);
        loop.after(500, [&console] { console.print("later"); });
    }
};

engine::AppDefinition smallApp()
{
    engine::AppDefinition app;
    app.title = "script fuzzer";
    app.configure = [](const engine::Device&) { return engine::Size { 320, 480 }; };
    app.launch = [](engine::Runtime& rt) -> std::unique_ptr<engine::AppInstance> {
        return std::make_unique<SmallApp>(rt.display(), rt.stage(), rt.loop(), rt.console());
    };
    return app;
}

const std::string& documents()
{
    static const std::string dir = fuzzing::freshTempDir("numbrook-fuzz-script-");
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    // A shot writes files, and makes folders, wherever the script names: not a thing to fuzz on a disk.
    if (script.find("shot") != std::string::npos)
        return 0;
    engine::Harness harness(smallApp(), fuzzing::quietLaunch(documents()));
    std::istringstream in(script);
    std::ostringstream out, err;
    const int code = engine::runScript(harness, in, out, err, engine::ScriptOptions());
    if (code < 0 || code > 2)
        std::abort();
    return 0;
}
