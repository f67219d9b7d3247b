// The worker of a platform without threads, and of headless play: the work and its result at once, in
// place, so that every run of a script does the same things in the same order.
#pragma once

#include "engine/core/worker.h"

namespace engine {

class InlineWorker final : public Worker {
public:
    void run(std::function<void()> work, std::function<void()> onDone) override
    {
        work();
        onDone();
    }
    void waitIdle() override {}
};

} // namespace engine
