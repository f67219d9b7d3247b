// What the fuzzers that launch an app share: an HTTP client that never answers and the options of a quiet
// launch on the null backend, so that every input runs the same way and nothing reaches the network.
#pragma once

#include "engine/device/device_profile.h"
#include "engine/host/harness.h"
#include "engine/net/http_client.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace fuzzing {

// Never answers and starts no thread: the working copy stays what the fuzzer wrote.
class SilentHttpClient final : public engine::HttpClient {
public:
    using HttpClient::HttpClient;

protected:
    void start(const std::string&, std::function<void(engine::HttpResponse)>) override {}
};

// A new folder of its own under the system's temporary folder, so that fuzzers run side by side.
inline std::string freshTempDir(const std::string& prefix)
{
    std::random_device rd;
    const auto path = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
    std::filesystem::create_directories(path);
    return path.string();
}

// The first device profile on the null backend (nothing here looks at pixels), the shipped resources,
// `documents` as the documents folder and the silent HTTP client.
inline engine::HarnessOptions quietLaunch(const std::string& documents)
{
    engine::HarnessOptions options;
    options.surface = engine::Surface::Null;
    options.device = engine::deviceProfiles().front();
    options.resourceDir = NUMBROOK_RESOURCE_DIR;
    options.documentsDir = documents;
    options.makeHttp = [](engine::EventLoop& loop) { return std::make_unique<SilentHttpClient>(loop); };
    return options;
}

} // namespace fuzzing
