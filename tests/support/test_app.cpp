// The in-process test launcher.
#include "tests/support/test_app.h"

#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

namespace {
// Sends nothing and never answers: a test that names no question server stays off the network.
class SilentHttpClient final : public engine::HttpClient {
public:
    using engine::HttpClient::HttpClient;

protected:
    void start(const std::string&, std::function<void(engine::HttpResponse)>) override {}
};
} // namespace

TempDir::TempDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("numbrook-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

engine::DeviceProfile profile(const std::string& name)
{
    auto p = engine::findDeviceProfile(name);
    EXPECT_TRUE(p.has_value()) << "no device profile " << name;
    return p.value_or(engine::deviceProfiles().front());
}

TestApp::TestApp(TestAppOptions options)
{
    if (options.documentsDir.empty()) {
        m_ownDocuments = std::make_unique<TempDir>();
        m_documentsDir = m_ownDocuments->path();
    } else {
        m_documentsDir = options.documentsDir;
    }
    engine::HarnessOptions h;
    h.surface = options.surface;
    h.device = profile(options.device);
    h.resourceDir = options.resourceDir.empty() ? std::string(NUMBROOK_RESOURCE_DIR) : options.resourceDir;
    h.documentsDir = m_documentsDir;
    h.epoch = options.epoch;
    h.echo = engine::Echo::Off;
    h.ads = options.ads;
    h.makeHttp = options.makeHttp;
    h.network = options.network;
    if (!h.makeHttp && options.settings.serverUrl == app::defaultServerUrl())
        h.makeHttp = [](engine::EventLoop& loop) { return std::make_unique<SilentHttpClient>(loop); };
    m_harness = std::make_unique<engine::Harness>(app::definition(options.settings), h);
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace testing_support
