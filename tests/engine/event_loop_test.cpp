// Timers on the event loop: counts, order, cancellation, and a manual clock that stops at each due time.
#include "engine/core/event_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(EventLoop, ASecondTimesSixHundredFiresExactlySixHundredTimes)
{
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<Milliseconds> at;
    // The clock is read inside the callback, so the list shows when each run happened and not just
    // how many there were.
    loop.every(1000, 600, [&] { at.push_back(clock.now()); });
    // Runs 100 seconds past the last due time, so a timer that did not stop at 600 would show.
    loop.advance(clock, 700000);
    ASSERT_EQ(at.size(), 600u);
    EXPECT_EQ(at.front(), 1000);
    EXPECT_EQ(at.back(), 600000);
    EXPECT_EQ(loop.timers().size(), 0u);
}

TEST(EventLoop, TimersFireInDueOrderThenInTheOrderTheyWereMade)
{
    ManualClock clock;
    EventLoop loop(clock);
    std::string order;
    loop.after(300, [&] { order += "c"; });
    loop.after(100, [&] { order += "a"; });
    loop.after(100, [&] { order += "b"; });
    // Due at 150 and again at 300, where it meets the one-shot "c".
    loop.every(150, 2, [&] { order += "r"; });
    loop.advance(clock, 1000);
    // At 300 the one-shot was armed before the repeat re-armed itself.
    EXPECT_EQ(order, "abrcr");
}

TEST(EventLoop, ATimerCanBeCancelledFromOutsideAndFromItsOwnCallback)
{
    ManualClock clock;
    EventLoop loop(clock);
    int outside = 0, own = 0;
    // A count of 0 sets no limit: such a timer runs until it is cancelled.
    const TimerId a = loop.every(100, 0, [&] { ++outside; });
    // Declared before it is assigned because the callback captures it by reference and needs the
    // id that every() returns only afterwards.
    TimerId b = 0;
    b = loop.every(100, 0, [&] {
        if (++own == 3)
            loop.cancel(b);
    });
    // Both timers have fired at 100 and 200 by now. The first stops at 2; the second fires once
    // more at 300 and cancels itself. Cancelling an id that is already gone returns false.
    loop.advance(clock, 250);
    EXPECT_TRUE(loop.cancel(a));
    EXPECT_FALSE(loop.cancel(a));
    loop.advance(clock, 1000);
    EXPECT_EQ(outside, 2);
    EXPECT_EQ(own, 3);
}

TEST(EventLoop, PostedWorkRunsOnTheNextPassOneItemAtATime)
{
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<int> seen;
    loop.posted().post([&] {
        seen.push_back(1);
        loop.posted().post([&] { seen.push_back(3); });
    });
    loop.posted().post([&] { seen.push_back(2); });
    EXPECT_TRUE(seen.empty());
    loop.runOnce();
    EXPECT_EQ(seen, (std::vector<int> { 1, 2 })) << "what is posted while draining waits for the next pass";
    loop.runOnce();
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
}

TEST(EventLoop, WorkThatArmsOrPostsItselfForNowRunsOncePerPass)
{
    ManualClock clock;
    EventLoop loop(clock);
    int timerRuns = 0, postRuns = 0;
    // The function arms itself again with no delay. A pass that kept going until nothing was due
    // would not return.
    std::function<void()> again = [&] {
        ++timerRuns;
        loop.after(0, again);
    };
    std::function<void()> repost = [&] {
        ++postRuns;
        loop.posted().post(repost);
    };
    loop.after(0, again);
    loop.posted().post(repost);
    loop.every(0, 0, [] {});
    loop.runOnce();
    EXPECT_EQ(timerRuns, 1);
    EXPECT_EQ(postRuns, 1);
    loop.runOnce();
    EXPECT_EQ(timerRuns, 2);
    EXPECT_EQ(postRuns, 2);
    // Advancing still ends: the chain is moved on a millisecond at a time.
    loop.advance(clock, 5);
    EXPECT_EQ(clock.now(), 5);
}

TEST(EventLoop, AHookMayAddAnotherWhileHooksRun)
{
    ManualClock clock;
    EventLoop loop(clock);
    int added = 0;
    for (int i = 0; i < 4; ++i)
        loop.addPassHook([&](Milliseconds) { loop.addPassHook([&](Milliseconds) { ++added; }); });
    loop.runOnce();
    EXPECT_EQ(added, 0) << "a hook added in a pass runs from the next pass on";
    loop.runOnce();
    // The second pass runs the four original hooks and the four they added, giving 4. The hooks
    // added during this pass wait in turn, or the total would be higher.
    EXPECT_EQ(added, 4);
}

TEST(ManualClock, WallClockIsTheEpochPlusTheTimeAdvanced)
{
    ManualClock clock(1700000000);
    clock.advance(2500);
    // 2500 ms add two whole seconds; the half second is cut off, not rounded up.
    EXPECT_EQ(clock.epochSeconds(), 1700000002);
    clock.advanceTo(1000);  // Never backwards.
    EXPECT_EQ(clock.now(), 2500);
}

} // namespace
} // namespace engine
