// The worker of a platform with threads: one background thread, started with the first work, runs the work
// in order; each result is posted to the event loop and counted as its background work until handled.
#pragma once

#include "engine/core/worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

class EventLoop;

class ThreadWorker final : public Worker {
public:
    explicit ThreadWorker(EventLoop& loop) : m_loop(loop) {}
    // Lets the running work finish and drops what has not started.
    ~ThreadWorker() override;
    ThreadWorker(const ThreadWorker&) = delete;
    ThreadWorker& operator=(const ThreadWorker&) = delete;

    void run(std::function<void()> work, std::function<void()> onDone) override;
    void waitIdle() override;

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> onDone;
    };
    void serve();

    EventLoop& m_loop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy { false };
    bool m_stopping { false };
    std::thread m_thread;
};

} // namespace engine
