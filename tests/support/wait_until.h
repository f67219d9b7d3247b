// Polls a condition in real time, for tests that wait on other threads or processes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// True as soon as `done` holds; false when `limit` passes first.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testing_support
