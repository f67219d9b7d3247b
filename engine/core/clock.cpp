// The real clocks: steady for intervals, system for the wall-clock seed.
#include "engine/core/clock.h"

#include <chrono>

namespace engine {

namespace {
std::int64_t steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

SystemClock::SystemClock() : m_startNanos(steadyNanos()) {}

Milliseconds SystemClock::now() const
{
    return (steadyNanos() - m_startNanos) / 1000000;
}

std::int64_t SystemClock::epochSeconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace engine
