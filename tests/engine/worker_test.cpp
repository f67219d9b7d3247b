// The threaded worker runs work off the event thread and hands each result back through the loop, in
// order; console lines written under a capture come out on the event thread in the order written.
#include "engine/core/console.h"
#include "engine/core/console_capture.h"
#include "engine/core/event_loop.h"
#include "engine/core/thread_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Drains the loop until `done` holds or a few seconds pass.
template <typename Done>
bool drainUntil(engine::EventLoop& loop, Done done)
{
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < until) {
        loop.runOnce();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

TEST(ThreadWorker, RunsWorkOffTheEventThreadAndHandsResultsBackInOrderThroughThePostedQueue)
{
    engine::ManualClock clock { 0 };
    engine::EventLoop loop { clock };
    const std::thread::id eventThread = std::this_thread::get_id();
    std::vector<std::thread::id> workThreads(3);
    std::vector<int> handed;
    std::vector<std::thread::id> handedOn;
    {
        engine::ThreadWorker worker(loop);
        for (int i = 0; i < 3; ++i)
            worker.run([&workThreads, i] { workThreads[static_cast<std::size_t>(i)] = std::this_thread::get_id(); },
                       [&handed, &handedOn, i] {
                           handed.push_back(i);
                           handedOn.push_back(std::this_thread::get_id());
                       });
        worker.waitIdle();
        // Done, but nothing is handed back until the event thread drains its queue; the loop counts it meanwhile.
        EXPECT_TRUE(handed.empty());
        EXPECT_EQ(loop.backgroundWork(), 3);
        ASSERT_TRUE(drainUntil(loop, [&] { return handed.size() == 3; }));
    }
    EXPECT_EQ(handed, (std::vector<int> { 0, 1, 2 }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(workThreads[static_cast<std::size_t>(i)], eventThread);
        EXPECT_EQ(handedOn[static_cast<std::size_t>(i)], eventThread);
    }
    EXPECT_EQ(loop.backgroundWork(), 0);
}

TEST(ThreadWorker, GoingAwayWaitsForTheRunningWorkAndLeavesNothingCounted)
{
    engine::ManualClock clock { 0 };
    engine::EventLoop loop { clock };
    std::atomic<bool> started { false }, release { false }, finished { false };
    {
        engine::ThreadWorker worker(loop);
        worker.run([&] {
            started = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            finished = true;
        }, [] {});
        worker.run([] {}, [] {});
        while (!started)
            std::this_thread::sleep_for(1ms);
        std::thread releaser([&] {
            std::this_thread::sleep_for(20ms);
            release = true;
        });
        releaser.detach();
    }
    EXPECT_TRUE(finished);
    // What was dropped is no longer counted; what ran is, until its result is handled.
    loop.runOnce();
    EXPECT_EQ(loop.backgroundWork(), 0);
}

TEST(ConsoleCapture, HoldsWhatItsThreadWritesForTheEventThreadToWriteInOrder)
{
    engine::Console console(engine::Echo::Off);
    engine::ManualClock clock { 0 };
    engine::EventLoop loop { clock };
    console.print("before");
    std::vector<engine::ConsoleLine> held;
    engine::ThreadWorker worker(loop);
    worker.run([&console, &held] {
        engine::ConsoleCapture capture;
        console.print("first");
        console.diagnostic("second");
        {
            engine::ConsoleCapture inner;
            console.print("inner");
            EXPECT_EQ(inner.take().size(), 1u);
        }
        console.print("third");
        held = capture.take();
    }, [&console, &held] { engine::ConsoleCapture::write(held); });
    worker.waitIdle();
    // Written nothing while held; the event thread's own lines pass as ever.
    EXPECT_EQ(console.lines(), (std::vector<std::string> { "before" }));
    console.print("meanwhile");
    ASSERT_TRUE(drainUntil(loop, [&] { return console.lines().size() == 4; }));
    EXPECT_EQ(console.lines(), (std::vector<std::string> { "before", "meanwhile", "first", "third" }));
    EXPECT_EQ(console.diagnostics(), (std::vector<std::string> { "second" }));
}

} // namespace
