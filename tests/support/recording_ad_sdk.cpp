// The recording ad SDK.
#include "tests/support/recording_ad_sdk.h"

#include <memory>

namespace testing_support {

// Turns the calls made on an ad SDK into comparable, printable values and lets a test steer the
// SDK's side. Each SDK method builds an AdCall through the matching factory function and passes it
// to record, which stores it and then runs the test's onCall hook. Answers to isLoaded come from
// flags set by setLoaded, and events reach the listener kept by init when the test calls fire.
// Equality looks at the fields that belong to the operation, so two loads match on kind and unit
// whatever their other fields hold.
bool AdCall::operator==(const AdCall& o) const
{
    if (op != o.op)
        return false;
    switch (op) {
    case Op::Init:
        return id == o.id && testMode == o.testMode && config.childDirected == o.config.childDirected &&
               config.maxRating == o.config.maxRating && config.sendDeviceId == o.config.sendDeviceId;
    case Op::Load: return kind == o.kind && id == o.id;
    case Op::Show: return kind == o.kind && place == o.place;
    case Op::IsLoaded: return kind == o.kind;
    }
    return false;
}

AdCall AdCall::init(std::string appId, engine::AdTestMode mode, engine::AdRequestConfig config)
{
    AdCall c;
    c.op = Op::Init;
    c.id = std::move(appId);
    c.testMode = mode;
    c.config = config;
    return c;
}

AdCall AdCall::load(engine::AdKind kind, std::string unit)
{
    AdCall c;
    c.op = Op::Load;
    c.kind = kind;
    c.id = std::move(unit);
    return c;
}

AdCall AdCall::show(engine::AdKind kind, engine::AdPlace place)
{
    AdCall c;
    c.op = Op::Show;
    c.kind = kind;
    c.place = place;
    return c;
}

AdCall AdCall::isLoaded(engine::AdKind kind)
{
    AdCall c;
    c.op = Op::IsLoaded;
    c.kind = kind;
    return c;
}

std::ostream& operator<<(std::ostream& out, const AdCall& call)
{
    switch (call.op) {
    case AdCall::Op::Init:
        return out << "init(" << call.id << ", test " << (call.testMode == engine::AdTestMode::On ? "on" : "off")
                   << ", child-directed " << (call.config.childDirected ? "yes" : "no") << ", rating up to "
                   << static_cast<int>(call.config.maxRating) << ", device id " << (call.config.sendDeviceId ? "yes" : "no")
                   << ")";
    case AdCall::Op::Load: return out << "load(" << engine::adKindName(call.kind) << ", " << call.id << ")";
    case AdCall::Op::Show: return out << "show(" << engine::adKindName(call.kind) << ")";
    case AdCall::Op::IsLoaded: return out << "isLoaded(" << engine::adKindName(call.kind) << ")";
    }
    return out;
}

// Const, with a mutable list behind it, because isLoaded is const and must be recorded too.
void RecordingAdSdk::record(AdCall call) const
{
    // Stored before the hook runs, so calls() already ends with this call. The hook gets the local
    // copy, which stays valid even if it clears the list.
    m_calls.push_back(call);
    if (onCall)
        onCall(call);
}

void RecordingAdSdk::init(const std::string& appId, engine::AdTestMode testMode,
                          const engine::AdRequestConfig& config, engine::AdListener onEvent)
{
    // Kept before recording, so that an onCall hook can already fire events during init.
    m_listener = std::move(onEvent);
    record(AdCall::init(appId, testMode, config));
}

void RecordingAdSdk::load(engine::AdKind kind, const std::string& unitId)
{
    record(AdCall::load(kind, unitId));
}

void RecordingAdSdk::show(engine::AdKind kind, engine::AdPlace place)
{
    record(AdCall::show(kind, place));
}

bool RecordingAdSdk::isLoaded(engine::AdKind kind) const
{
    // Recording comes first, so an onCall hook may still change the flag that the next line
    // returns.
    record(AdCall::isLoaded(kind));
    return kind == engine::AdKind::Banner ? m_bannerLoaded : m_interstitialLoaded;
}

void RecordingAdSdk::setLoaded(engine::AdKind kind, bool loaded)
{
    (kind == engine::AdKind::Banner ? m_bannerLoaded : m_interstitialLoaded) = loaded;
}

// Calls the listener directly on the caller's thread, before returning. Before init has supplied
// one, the event is dropped.
void RecordingAdSdk::fire(engine::AdPhase phase, std::optional<engine::AdKind> kind, std::string detail)
{
    if (m_listener)
        m_listener(engine::AdEvent { phase, kind, std::move(detail) });
}

// The factory holds a reference to the caller's pointer, so that variable must outlive it. The
// pointer does not own the SDK: it is valid as long as the object handed to the factory's caller,
// and another run of the factory overwrites it.
engine::AdSdkFactory recordingAds(RecordingAdSdk*& into)
{
    return [&into](const engine::AdServices&) {
        auto sdk = std::make_unique<RecordingAdSdk>();
        into = sdk.get();
        return sdk;
    };
}

} // namespace testing_support
