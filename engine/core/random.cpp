// xoshiro256** seeded through splitmix64; draws in a range by rejection, so none is favoured.
#include "engine/core/random.h"

namespace engine {

namespace {
// Advances x in place, so repeated calls on one variable give successive values.
std::uint64_t splitmix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, as shifting a 64-bit value by 64 is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void Random::seed(std::uint64_t value)
{
    // Each call moves the by-value parameter on. Four different inputs give four different words,
    // so the state is never all zero, from which next() would return 0 forever.
    for (auto& s : m_state)
        s = splitmix(value);
}

std::uint64_t Random::next()
{
    const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    return result;
}

std::int64_t Random::between(std::int64_t lo, std::int64_t hi)
{
    if (hi <= lo)
        return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    // The largest multiple of span that fits: for span 10 it ends in ...610, so the draws ...610
    // to ...615 are taken again.
    const std::uint64_t limit = span == 0 ? 0 : (~std::uint64_t { 0 } / span) * span;
    std::uint64_t draw = next();
    while (limit != 0 && draw >= limit)
        draw = next();
    return lo + static_cast<std::int64_t>(span == 0 ? draw : draw % span);
}

} // namespace engine
