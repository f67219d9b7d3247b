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
    // By index over the hooks there were at the start: a hook may add another.
    const std::size_t count = m_hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto hook = m_hooks[i];
        hook(now);
    }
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
    // Timers armed for the moment just run get passes of their own at that moment; a chain that keeps
    // arming itself for "now" is moved on a millisecond at a time rather than holding the clock still.
    constexpr int kPassesAtOneMoment = 1000;
    int passesHere = 0;
    for (;;) {
        const auto due = m_timers.nextDue();
        if (!due || *due > target)
            break;
        if (*due > clock.now()) {
            clock.advanceTo(*due);
            passesHere = 0;
        } else if (++passesHere > kPassesAtOneMoment) {
            if (clock.now() >= target)
                break;
            clock.advanceTo(clock.now() + 1);
            passesHere = 0;
        }
        runOnce();
    }
    clock.advanceTo(target);
    runOnce();
}

} // namespace engine
