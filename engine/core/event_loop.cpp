// Loop passes, and the stepping of a manual clock through due timers.
#include "engine/core/event_loop.h"

namespace engine {

TimerId EventLoop::after(Milliseconds delay, std::function<void()> onFire)
{
    return m_timers.schedule(m_clock.now(), delay, 1, std::move(onFire));
}

TimerId EventLoop::every(Milliseconds period, int count, std::function<void()> onFire)
{
    return m_timers.schedule(m_clock.now(), period, count, std::move(onFire));
}

void EventLoop::addPassHook(std::function<void(Milliseconds)> hook)
{
    m_hooks.push_back(std::move(hook));
}

void EventLoop::runHooks()
{
    const Milliseconds now = m_clock.now();
    for (auto& hook : m_hooks)
        hook(now);
}

void EventLoop::runOnce()
{
    m_posted.drain();
    m_timers.runDue(m_clock.now());
    runHooks();
}

void EventLoop::advance(ManualClock& clock, Milliseconds by)
{
    const Milliseconds target = clock.now() + (by > 0 ? by : 0);
    runOnce();
    for (;;) {
        const auto due = m_timers.nextDue();
        if (!due || *due > target)
            break;
        clock.advanceTo(*due);
        runOnce();
    }
    clock.advanceTo(target);
    runOnce();
}

} // namespace engine
