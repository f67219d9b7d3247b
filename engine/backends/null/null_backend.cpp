// Input from a queue and a wait that only wake() or new input cuts short.
#include "engine/backends/null/null_backend.h"

#include <chrono>

namespace engine {

// Queued events and a wake flag share one mutex; queueInput() and wake() change them under it,
// then notify waitInput(), while pollInput() takes events oldest first.
bool NullBackend::pollInput(InputEvent& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_input.empty())
        return false;
    out = m_input.front();
    m_input.pop_front();
    return true;
}

void NullBackend::queueInput(const InputEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.push_back(event);
    }
    m_woken.notify_all();
}

void NullBackend::waitInput(Milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping, so a wake() that came earlier still ends this wait.
    m_woken.wait_for(lock, std::chrono::milliseconds(timeout), [this] { return m_wakePending || !m_input.empty(); });
    // Several wakes before this point count as one.
    m_wakePending = false;
}

void NullBackend::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakePending = true;
    }
    m_woken.notify_all();
}

} // namespace engine
