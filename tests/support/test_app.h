// Launches Numbrook in-process on the headless harness, with a fresh documents folder, for app tests.
#pragma once

#include "app/main.h"
#include "engine/host/harness.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// A documents folder of its own, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// While it lives, no file of this process may grow beyond `bytes`: a write past that fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_oldSoft;
    void (*m_oldHandler)(int);
};

struct TestAppOptions {
    TestAppOptions(std::string deviceName = "iphone-640x1136", std::string documents = {})
        : device(std::move(deviceName)), documentsDir(std::move(documents)) {}
    std::string device;
    std::string documentsDir;  // Empty: a fresh temporary folder.
    std::string resourceDir;   // Empty: the build's resources.
    std::int64_t epoch { 1700000000 };
    // Offscreen draws real pixels; Null draws nothing and measures texts by fixed metrics, for logic tests.
    engine::Surface surface { engine::Surface::Offscreen };
    app::Settings settings;
    // The ad network; none given: the house network, live.
    engine::AdSdkFactory ads;
    // Empty: the real HTTP client when the settings name a question server, else one that never answers.
    std::function<std::unique_ptr<engine::HttpClient>(engine::EventLoop& loop)> makeHttp;
    // Empty: written files count as stored at once.
    engine::PersistDocuments persistDocuments;
    engine::NetworkStart network { engine::NetworkStart::AtOnce };
    // Empty: long work runs in place.
    engine::WorkerFactory worker;
};

class TestApp {
public:
    explicit TestApp(TestAppOptions options = {});
    engine::Harness& harness() { return *m_harness; }
    engine::Runtime& runtime() { return m_harness->runtime(); }
    app::Main& main() { return *static_cast<app::Main*>(m_harness->app()); }
    const std::string& documentsDir() const { return m_documentsDir; }

    void advance(std::chrono::milliseconds ms) { m_harness->advance(ms.count()); }
    bool tapText(const std::string& text) { return m_harness->tapText(text); }
    bool tapImage(const std::string& file) { return m_harness->tapImage(file); }
    bool showsText(const std::string& text) const { return m_harness->showsText(text); }
    const std::vector<std::string>& console() const { return m_harness->console().lines(); }

private:
    std::unique_ptr<TempDir> m_ownDocuments;
    std::string m_documentsDir;
    std::unique_ptr<engine::Harness> m_harness;
};

// The compact list a quiz plays for a JSON list of records; empty when it is none.
app::QuestionList compact(const nlohmann::json& list);
// The list, or an empty one for nothing, for comparisons.
app::QuestionList listOrEmpty(const std::shared_ptr<const app::QuestionList>& list);

// The device profile by name; the test fails if there is none.
engine::DeviceProfile profile(const std::string& name);
std::string readWhole(const std::string& path);

} // namespace testing_support

namespace app {
// How a failed comparison shows a list: its records' texts.
void PrintTo(const QuestionList& list, std::ostream* out);
} // namespace app
