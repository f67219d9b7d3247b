// Time as an input: the engine reads it through this seam, so tests and headless runs can drive it by hand.
#pragma once

#include <cstdint>

namespace engine {

using Milliseconds = std::int64_t;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since the clock's own start.
    virtual Milliseconds now() const = 0;
    // Wall-clock time in whole seconds since 1970, used only to seed random generators.
    virtual std::int64_t epochSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    Milliseconds now() const override;
    std::int64_t epochSeconds() const override;

private:
    std::int64_t m_startNanos;
};

// Moves only when told to; its wall clock is a fixed epoch plus the time advanced.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t epochSeconds = 0) : m_epoch(epochSeconds) {}
    Milliseconds now() const override { return m_now; }
    std::int64_t epochSeconds() const override { return m_epoch + m_now / 1000; }
    void advanceTo(Milliseconds t) { if (t > m_now) m_now = t; }
    void advance(Milliseconds by) { advanceTo(m_now + by); }

private:
    Milliseconds m_now { 0 };
    std::int64_t m_epoch;
};

} // namespace engine
