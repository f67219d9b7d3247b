// The one event thread's loop: posted work, due timers and per-pass hooks, one at a time.
#pragma once

#include "engine/core/clock.h"
#include "engine/core/posted_queue.h"
#include "engine/core/timer_queue.h"

#include <atomic>
#include <functional>
#include <vector>

namespace engine {

class EventLoop {
public:
    explicit EventLoop(Clock& clock) : m_clock(clock) {}

    Clock& clock() { return m_clock; }
    const Clock& clock() const { return m_clock; }
    TimerQueue& timers() { return m_timers; }
    const TimerQueue& timers() const { return m_timers; }
    PostedQueue& posted() { return m_posted; }

    // Fires once after `delay` ms.
    TimerId after(Milliseconds delay, std::function<void()> onFire);
    // Fires `count` times (0: until cancelled), every `period` ms.
    TimerId every(Milliseconds period, int count, std::function<void()> onFire);
    bool cancel(TimerId id) { return m_timers.cancel(id); }

    // Work under way off the event thread (a request in flight) that will post its result here.
    // Headless play can wait for it to settle.
    void beginBackgroundWork() { ++m_background; }
    void endBackgroundWork() { --m_background; }
    int backgroundWork() const { return m_background.load(); }

    // Runs after every pass and after every callback, for work that follows state changes (animation, clean-up).
    void addPassHook(std::function<void(Milliseconds now)> hook);

    // One pass: posted work, then every timer due now.
    void runOnce();
    // With a manual clock: moves time forward by `by`, stopping at each timer's due time to fire it,
    // so callbacks see the clock at their own moment.
    void advance(ManualClock& clock, Milliseconds by);

private:
    void runHooks();

    Clock& m_clock;
    TimerQueue m_timers;
    PostedQueue m_posted;
    std::vector<std::function<void(Milliseconds)>> m_hooks;
    std::atomic<int> m_background { 0 };
};

} // namespace engine
