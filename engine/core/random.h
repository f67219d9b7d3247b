// A seedable pseudo-random generator that gives the same draws on every platform for the same seed.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t value = 0) { seed(value); }
    // Starts the sequence afresh from `value`.
    void seed(std::uint64_t value);
    // A whole number from lo to hi inclusive, each equally likely; lo when hi < lo.
    std::int64_t between(std::int64_t lo, std::int64_t hi);

private:
    std::uint64_t next();

    std::uint64_t m_state[4] {};
};

} // namespace engine
