// A stopwatch that counts up, or down when made with a duration; it can pause, resume and take extra time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Clock;
}

namespace app {

class Stopwatch {
public:
    // A running stopwatch; with `seconds` (zero and negative numbers included) a countdown of that length.
    static Stopwatch New(const engine::Clock& clock, std::optional<double> seconds = std::nullopt);
    // Minutes and seconds, "MM:SS"; "00:00" below one second.
    static std::string format(double seconds);

    double getElapsed() const;
    std::int64_t getElapsedSeconds() const;
    // Countdowns only: negative once past the end. A count-up stopwatch answers 0.
    double getRemaining() const;
    std::int64_t getRemainingSeconds() const;
    bool isElapsed() const;
    // More time left on a countdown, more time elapsed on a count-up stopwatch; negative takes time away.
    void addTime(double seconds);
    bool isPaused() const { return _pauseStart.has_value(); }
    void pause();
    void resume();
    std::string toElapsedString() const;
    // "99:99" on a count-up stopwatch.
    std::string toRemainingString() const;

private:
    Stopwatch(const engine::Clock& clock, double start, std::optional<double> end);
    double now() const;

    const engine::Clock* m_clock;
    // Clock readings in milliseconds. A countdown has an end time; a paused stopwatch has a pause start.
    double _startTime;
    std::optional<double> _endTime;
    std::optional<double> _pauseStart;
};

} // namespace app
