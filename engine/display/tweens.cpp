// Fades: intermediate values on every loop pass, the final value exactly at the end.
#include "engine/display/tweens.h"

#include "engine/display/stage.h"

#include <algorithm>

namespace engine {

// Runs alpha fades on the event loop. A pass hook moves the object of each entry in m_active along
// a straight line between its two values, while a timer set by fadeAlpha calls finish, which sets
// the exact end value and runs onDone. Both finish and cancel take the entry out and end the
// animation that fadeAlpha began on the stage. The hook tests a weak pointer to m_alive first, so
// it does nothing once this object is gone.
Tweens::Tweens(EventLoop& loop, Stage& stage) : m_loop(loop), m_stage(stage), m_alive(std::make_shared<bool>(true))
{
    std::weak_ptr<bool> alive = m_alive;
    m_loop.addPassHook([this, alive](Milliseconds now) {
        if (alive.lock())
            update(now);
    });
}

Tweens::~Tweens()
{
    for (auto& entry : m_active)
        m_loop.cancel(entry.second.timer);
}

TweenId Tweens::fadeAlpha(DisplayPtr object, double from, double to, Milliseconds duration, std::function<void()> onDone)
{
    const TweenId id = m_next++;
    object->setAlpha(from);
    const TimerId timer = m_loop.after(std::max<Milliseconds>(duration, 0), [this, id] { finish(id); });
    m_active.emplace(id, Fade { object, from, to, m_loop.clock().now(), std::max<Milliseconds>(duration, 0), timer,
                                std::move(onDone) });
    m_stage.beginAnimation();
    return id;
}

void Tweens::cancel(TweenId id)
{
    auto it = m_active.find(id);
    if (it == m_active.end())
        return;
    m_loop.cancel(it->second.timer);
    m_active.erase(it);
    m_stage.endAnimation();
}

void Tweens::update(Milliseconds now)
{
    for (auto& entry : m_active) {
        Fade& f = entry.second;
        if (auto o = f.object.lock()) {
            // A fade from 0 to 0.5 over 750 ms has t = 0.4 after 300 ms, so alpha 0.2. A duration
            // of 0 counts as done, which avoids dividing by it.
            const double t = f.duration > 0 ? std::clamp(double(now - f.start) / double(f.duration), 0.0, 1.0) : 1.0;
            o->setAlpha(f.from + (f.to - f.from) * t);
        }
    }
}

void Tweens::finish(TweenId id)
{
    auto it = m_active.find(id);
    if (it == m_active.end())
        return;
    // Taken out of the map before onDone runs, so the callback may start or cancel fades freely.
    Fade f = std::move(it->second);
    m_active.erase(it);
    m_stage.endAnimation();
    if (auto o = f.object.lock())
        o->setAlpha(f.to);
    if (f.onDone)
        f.onDone();
}

} // namespace engine
