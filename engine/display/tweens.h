// Alpha fades over time, driven by the event loop; the end of each fade lands on its due moment as a timer.
#pragma once

#include "engine/core/event_loop.h"
#include "engine/display/display_object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace engine {

class Stage;

using TweenId = std::uint64_t;

class Tweens {
public:
    Tweens(EventLoop& loop, Stage& stage);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Takes the object's alpha from `from` to `to` over `duration` ms; onDone runs once at the end, not on cancel.
    TweenId fadeAlpha(DisplayPtr object, double from, double to, Milliseconds duration, std::function<void()> onDone = {});
    void cancel(TweenId id);

private:
    struct Fade {
        std::weak_ptr<DisplayObject> object;
        double from;
        double to;
        Milliseconds start;
        Milliseconds duration;
        TimerId timer;
        std::function<void()> onDone;
    };
    void update(Milliseconds now);
    void finish(TweenId id);

    EventLoop& m_loop;
    Stage& m_stage;
    std::map<TweenId, Fade> m_active;
    TweenId m_next { 1 };
    std::shared_ptr<bool> m_alive;
};

} // namespace engine
