// Stopwatch arithmetic on the engine's monotonic clock.
#include "app/stopwatch.h"

#include "engine/core/clock.h"

#include <cmath>
#include <cstdio>

namespace app {

// Runs no timer: elapsed and remaining time are worked out on each call from the clock and the
// stored readings. While paused, the pause's start stands in for the current reading, which
// freezes both. resume() and addTime() move the end of a countdown, or the start of a count-up, so
// later calls need no correction.
Stopwatch::Stopwatch(const engine::Clock& clock, double start, std::optional<double> end)
    : m_clock(&clock), _startTime(start), _endTime(end)
{
}

Stopwatch Stopwatch::New(const engine::Clock& clock, std::optional<double> seconds)
{
    const double now = static_cast<double>(clock.now());
    std::optional<double> end;
    // Zero seconds puts the end at now, so isElapsed() is true at once.
    if (seconds)
        end = now + *seconds * 1000;
    return Stopwatch(clock, now, end);
}

double Stopwatch::now() const
{
    return static_cast<double>(m_clock->now());
}

double Stopwatch::getElapsed() const
{
    return (_pauseStart ? *_pauseStart : now()) - _startTime;
}

std::int64_t Stopwatch::getElapsedSeconds() const
{
    return static_cast<std::int64_t>(std::floor(getElapsed() / 1000));
}

double Stopwatch::getRemaining() const
{
    if (!_endTime)
        return 0;
    return *_endTime - (_pauseStart ? *_pauseStart : now());
}

std::int64_t Stopwatch::getRemainingSeconds() const
{
    // Rounds down: 900 ms left gives 0 although isElapsed() is still false, and 1 ms past the end
    // gives -1.
    return static_cast<std::int64_t>(std::floor(getRemaining() / 1000));
}

bool Stopwatch::isElapsed() const
{
    return _endTime && getRemaining() <= 0;
}

void Stopwatch::addTime(double seconds)
{
    if (_endTime)
        *_endTime += seconds * 1000;
    else
        _startTime -= seconds * 1000;
}

void Stopwatch::pause()
{
    if (!_pauseStart)
        _pauseStart = now();
}

void Stopwatch::resume()
{
    if (!_pauseStart)
        return;
    // A countdown ending at 60000, paused at 20000 and resumed at 25000, now ends at 65000, with
    // 40 seconds left as before.
    const double paused = now() - *_pauseStart;
    if (_endTime)
        *_endTime += paused;
    else
        _startTime += paused;
    _pauseStart.reset();
}

std::string Stopwatch::toElapsedString() const
{
    return format(static_cast<double>(getElapsedSeconds()));
}

std::string Stopwatch::toRemainingString() const
{
    if (!_endTime)
        return "99:99";
    return format(static_cast<double>(getRemainingSeconds()));
}

namespace {
// Whole numbers without a decimal point, fractions as they are: 5 → "5", 5.5 → "5.5".
std::string number(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14g", v);
    return buffer;
}
} // namespace

std::string Stopwatch::format(double seconds)
{
    // Written as a negation so that NaN lands here too.
    if (!(seconds >= 1))
        return "00:00";
    std::string minutes = "00";
    if (seconds > 59) {
        const double m = std::floor(seconds / 60);
        minutes = (m < 10 ? "0" : "") + number(m);
        // 125 seconds leaves 5 after "02" minutes, giving "02:05".
        seconds = std::fmod(seconds, 60);
    }
    return minutes + ":" + (seconds < 10 ? "0" : "") + number(seconds);
}

} // namespace app
