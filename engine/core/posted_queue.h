// Work handed to the event thread from other threads (an HTTP answer), run there one item at a time.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class PostedQueue {
public:
    // Safe from any thread. onPosted (if set) is called after queuing, to wake a sleeping loop.
    void post(std::function<void()> work);
    // Event thread only: runs the work queued so far, oldest first; work posted meanwhile waits for the next drain.
    int drain();
    bool empty() const;
    void setOnPosted(std::function<void()> onPosted);

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_items;
    std::function<void()> m_onPosted;
};

} // namespace engine
