// Work that may run off the event thread, with its result handed back to the event thread: reading a large
// file without stopping the frames. Where the platform has no threads the work runs at once, in place.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class EventLoop;

class Worker {
public:
    virtual ~Worker() = default;
    // Runs `work`, off the event thread where this worker has a thread, then `onDone` on the event thread.
    // Called on the event thread; `work` must touch nothing the event thread changes meanwhile, and
    // write console lines only under a ConsoleCapture.
    virtual void run(std::function<void()> work, std::function<void()> onDone) = 0;
    // Returns once no work is running or waiting to run, so that what the work reads may go; results not
    // yet handed back still come through the loop's posted queue.
    virtual void waitIdle() = 0;
};

// Makes a launch's worker, which hands its results to that loop.
using WorkerFactory = std::function<std::unique_ptr<Worker>(EventLoop& loop)>;

} // namespace engine
