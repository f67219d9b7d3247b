// The options of the numbrook program.
#pragma once

#include "app/settings.h"
#include "engine/ads/house_ads.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    bool help { false };
    bool listDevices { false };
    bool headless { false };
    bool systemInfo { false };
    std::string device;
    std::optional<std::string> model;
    std::optional<std::string> platform;
    std::optional<std::pair<int, int>> screen;
    std::string documentsDir;
    std::string resourceDir;
    std::optional<std::int64_t> epoch;
    std::string script;  // "-" for standard input.
    std::string shotsDir { "." };
    engine::HouseAdsMode ads { engine::HouseAdsMode::Live };
    Settings settings;
};

// False with a message in `error` when an option is unknown or its value is not usable.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
// What --help prints: every option, then the headless script's commands as the script runner names them.
std::string helpText(const std::vector<std::string>& scriptCommands);

} // namespace app
