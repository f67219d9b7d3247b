// Names of the ad kinds and report phases, for logs and test messages.
#include "engine/ads/ad_sdk.h"

namespace engine {

const char* adKindName(AdKind kind)
{
    return kind == AdKind::Banner ? "banner" : "interstitial";
}

const char* adPhaseName(AdPhase phase)
{
    switch (phase) {
    case AdPhase::Init: return "init";
    case AdPhase::Loaded: return "loaded";
    case AdPhase::Failed: return "failed";
    case AdPhase::Shown: return "shown";
    case AdPhase::Closed: return "closed";
    }
    return "?";
}

} // namespace engine
