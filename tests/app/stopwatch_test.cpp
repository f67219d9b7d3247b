// The stopwatch and countdown on a manual clock, and the minutes-and-seconds format.
#include "app/stopwatch.h"
#include "engine/core/clock.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Checks a stopwatch against a clock that moves only when a test advances it, so every expected
// time is exact. Made without a length it counts up and has no end; made with a number of seconds
// it counts down. The tests pause, resume and add time, then read the result as milliseconds,
// whole seconds and text.
TEST(Stopwatch, FormatWritesMinutesAndSeconds)
{
    // Minutes never wrap into hours, so 6000 gives 100:00. Negative input reads as zero, and a
    // fraction shows in 65.5 but not in 0.5.
    const std::pair<double, const char*> cases[] = {
        { -5, "00:00" },   { 0, "00:00" },   { 0.5, "00:00" },  { 1, "00:01" },    { 5, "00:05" },
        { 10, "00:10" },   { 59, "00:59" },  { 60, "01:00" },   { 61, "01:01" },   { 65.5, "01:05.5" },
        { 599, "09:59" },  { 600, "10:00" }, { 3600, "60:00" }, { 6000, "100:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stopwatch::format(c.first), c.second) << c.first;
}

class StopwatchTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
};

TEST_F(StopwatchTest, ACountUpStopwatchHasNoEnd)
{
    Stopwatch s = Stopwatch::New(clock);
    clock.advance(61500);
    EXPECT_EQ(s.getElapsed(), 61500);
    EXPECT_EQ(s.getElapsedSeconds(), 61);
    EXPECT_EQ(s.toElapsedString(), "01:01");
    EXPECT_FALSE(s.isElapsed());
    EXPECT_EQ(s.toRemainingString(), "99:99");
}

TEST_F(StopwatchTest, ACountdownRoundsDownAndRunsIntoNegativeTime)
{
    Stopwatch zero = Stopwatch::New(clock, 0);
    EXPECT_TRUE(zero.isElapsed());
    EXPECT_EQ(zero.toRemainingString(), "00:00");

    Stopwatch s = Stopwatch::New(clock, 10);
    clock.advance(9000);
    EXPECT_EQ(s.getRemainingSeconds(), 1);
    EXPECT_EQ(s.toRemainingString(), "00:01");
    clock.advance(1);
    // 999 ms are left, which rounds down to 0 seconds although the countdown has not ended.
    EXPECT_EQ(s.getRemainingSeconds(), 0);
    EXPECT_EQ(s.toRemainingString(), "00:00");
    EXPECT_FALSE(s.isElapsed());
    clock.advance(1499);
    EXPECT_EQ(s.getRemaining(), -500);
    // Rounding goes down, not towards zero: -500 ms is -1 second.
    EXPECT_EQ(s.getRemainingSeconds(), -1);
    EXPECT_TRUE(s.isElapsed());
    EXPECT_EQ(s.toRemainingString(), "00:00");
}

TEST_F(StopwatchTest, ResumingACountdownMovesItsEndSoItsElapsedTimeJumps)
{
    Stopwatch s = Stopwatch::New(clock, 60);
    clock.advance(10000);
    s.pause();
    clock.advance(2000);
    s.pause();  // The first pause start stays.
    clock.advance(3000);
    EXPECT_EQ(s.getRemaining(), 50000);
    EXPECT_EQ(s.getElapsed(), 10000);
    s.resume();
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(s.getRemaining(), 50000);
    // The 5000 ms of pause now count as elapsed: 10000 + 2000 + 3000. The time left is unchanged.
    EXPECT_EQ(s.getElapsed(), 15000);
}

TEST_F(StopwatchTest, ResumingACountUpStopwatchLeavesThePauseOut)
{
    Stopwatch s = Stopwatch::New(clock);
    clock.advance(4000);
    s.pause();
    clock.advance(5000);
    s.resume();
    s.resume();  // Running: nothing happens.
    clock.advance(1000);
    // 4000 before the pause plus 1000 after it.
    EXPECT_EQ(s.getElapsed(), 5000);
}

TEST_F(StopwatchTest, AddTimeGivesMoreTimeLeftOrMoreTimeElapsed)
{
    Stopwatch countdown = Stopwatch::New(clock, 60);
    countdown.pause();
    countdown.addTime(30);
    EXPECT_EQ(countdown.getRemaining(), 90000);

    Stopwatch up = Stopwatch::New(clock);
    clock.advance(4000);
    up.addTime(-10);
    // Seconds are added to a count in milliseconds: 4000 - 10 * 1000.
    EXPECT_EQ(up.getElapsed(), -6000);
    EXPECT_EQ(up.getElapsedSeconds(), -6);
    EXPECT_EQ(up.toElapsedString(), "00:00");
}

} // namespace
} // namespace app
