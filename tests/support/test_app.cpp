// The in-process test launcher.
#include "tests/support/test_app.h"

#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <random>
#include <sstream>

namespace testing_support {

namespace {
// Sends nothing and never answers: a test that names no question server stays off the network.
class SilentHttpClient final : public engine::HttpClient {
public:
    using engine::HttpClient::HttpClient;

protected:
    // Drops the callback uncalled, so start itself reports neither an answer nor an error.
    void start(const std::string&, std::function<void(engine::HttpResponse)>) override {}
};
} // namespace

TempDir::TempDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("numbrook-test-" + std::to_string(rd()));
        // False means that the directory already exists, so another number is tried; this way two
        // tests do not share a folder. Other errors throw and end the loop.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

FileSizeLimit::FileSizeLimit(std::size_t bytes)
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_oldSoft = limit.rlim_cur;
    // A write past the limit then fails with EFBIG instead of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers the soft limit alone: a process may raise that again up to the hard limit without
    // privileges, which the destructor needs.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_oldSoft;
    // The limit goes back before the signal handler, so no write can hit the low limit while the
    // old handling is in force.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

engine::DeviceProfile profile(const std::string& name)
{
    auto p = engine::findDeviceProfile(name);
    EXPECT_TRUE(p.has_value()) << "no device profile " << name;
    // A missing profile fails the test but does not stop it, so the first profile stands in. The
    // fallback is evaluated even when the name is found, so the profile list must not be empty.
    return p.value_or(engine::deviceProfiles().front());
}

TestApp::TestApp(TestAppOptions options)
{
    if (options.documentsDir.empty()) {
        // A folder made here is removed with the app; one passed in is left alone, so a test can
        // launch again on the same documents. The member is declared before the harness and so
        // outlives it.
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
    h.persistDocuments = options.persistDocuments;
    h.network = options.network;
    h.worker = options.worker;
    // A client given by the test takes precedence. The silent one steps in when the server address
    // is still the default.
    if (!h.makeHttp && options.settings.serverUrl == app::defaultServerUrl())
        h.makeHttp = [](engine::EventLoop& loop) { return std::make_unique<SilentHttpClient>(loop); };
    m_harness = std::make_unique<engine::Harness>(app::definition(options.settings), h);
}

app::QuestionList compact(const nlohmann::json& list)
{
    // Goes through text so that the list passes the app's own decoder under the quiz rules.
    return listOrEmpty(app::QuestionFormat::decode(list.dump(), app::QuestionRules::Quiz).list);
}

app::QuestionList listOrEmpty(const std::shared_ptr<const app::QuestionList>& list)
{
    return list ? *list : app::QuestionList();
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace testing_support

namespace app {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the list's own namespace.
void PrintTo(const QuestionList& list, std::ostream* out)
{
    *out << list.size() << " records";
    // Five records keep a failure message readable: a list of 7 prints its count, the first five
    // and "; ...".
    for (std::size_t i = 0; i < list.size() && i < 5; ++i) {
        const QuestionRecord r = list[i];
        *out << (i ? "; " : ": ") << r.question() << " [" << r.answer() << "] " << r.choice(0) << " / " << r.choice(1)
             << " / " << r.choice(2) << " / " << r.choice(3);
    }
    if (list.size() > 5)
        *out << "; ...";
}
} // namespace app
