// Timer bookkeeping: a map ordered by due time, re-armed without drift.
#include "engine/core/timer_queue.h"

#include <algorithm>

namespace engine {

TimerId TimerQueue::schedule(Milliseconds now, Milliseconds period, int count, std::function<void()> onFire)
{
    period = std::max<Milliseconds>(period, 0);
    const TimerId id = m_nextId++;
    Entry entry { now + period, period, std::max(count, 0), m_nextOrder++,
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
    int ran = 0;
    while (!m_byDue.empty() && m_byDue.begin()->first.first <= now) {
        const TimerId id = m_byDue.begin()->second;
        m_byDue.erase(m_byDue.begin());
        Entry& entry = m_entries.at(id);
        auto onFire = entry.onFire;
        // Re-arm before the callback runs, so that the callback may cancel its own timer.
        if (entry.remaining == 1) {
            m_entries.erase(id);
        } else {
            if (entry.remaining > 1)
                --entry.remaining;
            // A zero period would spin forever within one pass; such a timer waits for the next pass.
            entry.due += std::max<Milliseconds>(entry.period, 1);
            entry.order = m_nextOrder++;
            m_byDue.emplace(Key { entry.due, entry.order }, id);
        }
        (*onFire)();
        ++ran;
    }
    return ran;
}

} // namespace engine
