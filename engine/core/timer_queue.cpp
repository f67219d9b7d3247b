// Timer bookkeeping: a map ordered by due time, re-armed without drift.
#include "engine/core/timer_queue.h"

#include <algorithm>

namespace engine {

TimerId TimerQueue::schedule(Milliseconds now, Milliseconds period, int count, std::function<void()> onFire)
{
    period = std::max<Milliseconds>(period, 0);
    const TimerId id = m_nextId++;
    // A negative count is taken as one firing rather than as "forever".
    Entry entry { now + period, period, count < 0 ? 1 : count, m_nextOrder++,
                  std::make_shared<std::function<void()>>(std::move(onFire)) };
    m_byDue.emplace(Key { entry.due, entry.order }, id);
    m_entries.emplace(id, std::move(entry));
    return id;
}

bool TimerQueue::cancel(TimerId id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    m_byDue.erase(Key { it->second.due, it->second.order });
    m_entries.erase(it);
    return true;
}

std::optional<Milliseconds> TimerQueue::nextDue() const
{
    if (m_byDue.empty())
        return std::nullopt;
    return m_byDue.begin()->first.first;
}

int TimerQueue::runDue(Milliseconds now)
{
    // Only what was armed before this pass runs in it: a callback that arms a timer for now, or a
    // repeating timer that is still behind, waits for the next pass instead of holding this one forever.
    const std::uint64_t armedBefore = m_nextOrder;
    int ran = 0;
    for (auto it = m_byDue.begin(); it != m_byDue.end() && it->first.first <= now;) {
        if (it->first.second >= armedBefore) {
            ++it;
            continue;
        }
        const TimerId id = it->second;
        m_byDue.erase(it);
        Entry& entry = m_entries.at(id);
        auto onFire = entry.onFire;
        // Re-arm before the callback runs, so that the callback may cancel its own timer.
        if (entry.remaining == 1) {
            m_entries.erase(id);
        } else {
            if (entry.remaining > 1)
                --entry.remaining;
            entry.due += std::max<Milliseconds>(entry.period, 1);
            entry.order = m_nextOrder++;
            m_byDue.emplace(Key { entry.due, entry.order }, id);
        }
        (*onFire)();
        ++ran;
        it = m_byDue.begin();
    }
    return ran;
}

} // namespace engine
