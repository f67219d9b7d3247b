// A locked queue; the lock is never held while posted work runs.
#include "engine/core/posted_queue.h"

namespace engine {

void PostedQueue::post(std::function<void()> work)
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(work));
        wake = m_onPosted;
    }
    if (wake)
        wake();
}

int PostedQueue::drain()
{
    // What is posted while draining runs on the next drain, so work that posts itself cannot hold the loop.
    std::size_t waiting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        waiting = m_items.size();
    }
    int ran = 0;
    for (; waiting > 0; --waiting) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_items.empty())
                return ran;
            work = std::move(m_items.front());
            m_items.pop_front();
        }
        work();
        ++ran;
    }
    return ran;
}

bool PostedQueue::empty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.empty();
}

void PostedQueue::setOnPosted(std::function<void()> onPosted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onPosted = std::move(onPosted);
}

} // namespace engine
