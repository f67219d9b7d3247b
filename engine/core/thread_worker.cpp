// The thread waits on a condition variable, so an idle worker costs no wake-ups.
#include "engine/core/thread_worker.h"

#include "engine/core/event_loop.h"

#include <utility>

namespace engine {

ThreadWorker::~ThreadWorker()
{
    // run() counted each queued job as background work. Dropped jobs never post the matching end,
    // so it is made up for below.
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped = m_jobs.size();
        m_jobs.clear();
    }
    m_changed.notify_all();
    // The thread uses this object's members, so it must end before they go; it is not joinable if
    // run() was never called.
    if (m_thread.joinable())
        m_thread.join();
    for (std::size_t i = 0; i < dropped; ++i)
        m_loop.endBackgroundWork();
}

void ThreadWorker::run(std::function<void()> work, std::function<void()> onDone)
{
    // Counted before queuing, so the matching end cannot come first.
    m_loop.beginBackgroundWork();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back({ std::move(work), std::move(onDone) });
        if (!m_thread.joinable())
            m_thread = std::thread([this] { serve(); });
    }
    m_changed.notify_all();
}

void ThreadWorker::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A running job has already left m_jobs; m_busy accounts for it.
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void ThreadWorker::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        job.work();
        EventLoop& loop = m_loop;
        // Captures the loop and not this, since the result may run after the worker is gone.
        // Posting before m_busy clears means waitIdle() returns with the result already queued.
        loop.posted().post([&loop, onDone = std::move(job.onDone)] {
            loop.endBackgroundWork();
            onDone();
        });
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace engine
