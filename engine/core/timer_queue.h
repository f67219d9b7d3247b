// Timers that fire on the event thread, in due order, when the loop asks for them.
#pragma once

#include "engine/core/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace engine {

using TimerId = std::uint64_t;

class TimerQueue {
public:
    // Fires onFire `count` times, every `period` ms, the first time `period` after `now`.
    // A count of 0 repeats until cancelled.
    TimerId schedule(Milliseconds now, Milliseconds period, int count, std::function<void()> onFire);
    // False when the timer had already finished or was never there.
    bool cancel(TimerId id);
    bool isActive(TimerId id) const { return m_entries.count(id) != 0; }
    std::optional<Milliseconds> nextDue() const;
    // Runs every timer due at or before `now`, earliest first; ties go in the order they were scheduled.
    // Returns how many callbacks ran.
    int runDue(Milliseconds now);
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        Milliseconds due;
        Milliseconds period;
        int remaining;  // 0: forever.
        std::uint64_t order;
        std::shared_ptr<std::function<void()>> onFire;
    };
    using Key = std::pair<Milliseconds, std::uint64_t>;

    std::unordered_map<TimerId, Entry> m_entries;
    std::map<Key, TimerId> m_byDue;
    TimerId m_nextId { 1 };
    std::uint64_t m_nextOrder { 1 };
};

} // namespace engine
