// An ad SDK for tests: records every call in order, answers isLoaded as the test sets it, and hands
// reports to the listener only when the test fires them.
#pragma once

#include "engine/ads/ad_sdk.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct AdCall {
    enum class Op { Init, Load, Show, IsLoaded };
    Op op { Op::Init };
    engine::AdKind kind { engine::AdKind::Banner };
    std::string id;  // The application identifier for init, the unit for a load.
    engine::AdTestMode testMode { engine::AdTestMode::Off };
    engine::AdPlace place { engine::AdPlace::Bottom };
    engine::AdRequestConfig config;  // For init.

    bool operator==(const AdCall& o) const;
    static AdCall init(std::string appId, engine::AdTestMode mode, engine::AdRequestConfig config);
    static AdCall load(engine::AdKind kind, std::string unit);
    static AdCall show(engine::AdKind kind, engine::AdPlace place = engine::AdPlace::Bottom);
    static AdCall isLoaded(engine::AdKind kind);
};
std::ostream& operator<<(std::ostream& out, const AdCall& call);

class RecordingAdSdk final : public engine::AdSdk {
public:
    void init(const std::string& appId, engine::AdTestMode testMode, const engine::AdRequestConfig& config,
              engine::AdListener onEvent) override;
    void load(engine::AdKind kind, const std::string& unitId) override;
    void show(engine::AdKind kind, engine::AdPlace place) override;
    bool isLoaded(engine::AdKind kind) const override;

    const std::vector<AdCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    void setLoaded(engine::AdKind kind, bool loaded);
    bool hasListener() const { return static_cast<bool>(m_listener); }
    // Delivers a report to the listener, as the event thread would.
    void fire(engine::AdPhase phase, std::optional<engine::AdKind> kind = std::nullopt, std::string detail = {});
    // Runs after every recorded call, to look at the app at that moment.
    std::function<void(const AdCall&)> onCall;

private:
    void record(AdCall call) const;

    mutable std::vector<AdCall> m_calls;
    engine::AdListener m_listener;
    bool m_bannerLoaded { false };
    bool m_interstitialLoaded { false };
};

// A factory that makes one RecordingAdSdk and leaves a pointer to it in `into`.
engine::AdSdkFactory recordingAds(RecordingAdSdk*& into);

} // namespace testing_support
