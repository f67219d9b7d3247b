// How long a press of the speaker waits for its sound: from the call to speak to the moment SDL's audio
// device has taken the first sample of the speech, on the first press of a process (a launch) and on the
// presses after it, against the floor of 20 ms. A thread watches the device's queue the whole time: the
// samples handed to the device so far, less those still queued, are those it has taken. Runs on SDL's
// dummy audio driver unless SDL_AUDIODRIVER names another; each first press is a fresh child process,
// since espeak-ng is set up once per process. Presses fall at random moments of the device's period.
//   build/bench/speech_latency_bench
#include "app/audio/speech_form.h"
#include "engine/backends/espeak/espeak_synth.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/core/console.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFloorMs = 20;
constexpr int kLaunches = 7;
constexpr int kLaterPresses = 30;

const nlohmann::json kQuestion = {
    { "question_en", "A bus has 14 children on it. 4 get off. How many children are still on the bus?" },
    { "answer", "A" }, { "choicea", "10" }, { "choiceb", "18" }, { "choicec", "11" }, { "choiced", "9" } };

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The device an SdlAudio opens: SDL numbers opened devices from 2, and it is the only one here.
constexpr SDL_AudioDeviceID kDevice = 2;

// espeak-ng, counting the samples it has handed on; counted once the audio has queued them.
class CountingSynth final : public engine::SpeechSynth {
public:
    explicit CountingSynth(std::atomic<std::size_t>& handed) : m_handed(handed) {}
    bool hasVoice() const override { return m_synth.hasVoice(); }
    std::string problem() const override { return m_synth.problem(); }
    int sampleRate() const override { return m_synth.sampleRate(); }
    void stream(const std::string& text, const OnChunk& onChunk) override
    {
        m_synth.stream(text, [&](const std::int16_t* samples, std::size_t count, const std::vector<engine::SpokenWord>& words) {
            onChunk(samples, count, words);
            m_handed += count;
        });
    }

private:
    engine::EspeakSynth m_synth;
    std::atomic<std::size_t>& m_handed;
};

class Watcher {
public:
    explicit Watcher(const std::atomic<std::size_t>& handed) : m_handed(handed), m_thread([this] { run(); }) {}
    ~Watcher()
    {
        m_stop = true;
        m_thread.join();
    }
    // From now on, the first moment the device has taken a sample, in ms from now; -1 until then.
    void arm()
    {
        m_taken = -1;
        m_start = Clock::now();
        m_armed = true;
    }
    double taken() const { return m_taken; }

private:
    void run()
    {
        while (!m_stop) {
            if (m_armed) {
                // Handed first: a chunk queued between the two reads only makes the count of taken smaller.
                const std::size_t handed = m_handed;
                const std::size_t queued = SDL_GetQueuedAudioSize(kDevice) / sizeof(std::int16_t);
                if (handed > queued) {
                    m_taken = msSince(m_start);
                    m_armed = false;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    const std::atomic<std::size_t>& m_handed;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_armed { false };
    std::atomic<double> m_taken { -1 };
    Clock::time_point m_start;
    std::thread m_thread;
};

double press(engine::SdlAudio& audio, const std::string& text, std::atomic<std::size_t>& handed, Watcher& watcher)
{
    audio.stopSpeech();
    // Past the stop's fade, with nothing left queued, then at any moment of the device's period.
    while (SDL_GetQueuedAudioSize(kDevice) > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    static std::minstd_rand phase(7);
    std::this_thread::sleep_for(std::chrono::microseconds(phase() % 30000));
    handed = 0;
    watcher.arm();
    audio.speak(text);
    for (int i = 0; i < 100 && watcher.taken() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return watcher.taken();
}

int child()
{
    const std::string text = app::SpeechForm::ofRecord(kQuestion);
    engine::Console console;
    std::atomic<std::size_t> handed { 0 };
    engine::SdlAudio audio(console, [&handed] { return std::make_unique<CountingSynth>(handed); });
    Watcher watcher(handed);
    // As a quiz screen does once it is shown, a moment before the pupil can press the speaker.
    audio.prepare();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double first = press(audio, text, handed, watcher);
    std::vector<double> later;
    for (int i = 0; i < kLaterPresses; ++i)
        later.push_back(press(audio, text, handed, watcher));
    audio.stopSpeech();
    std::sort(later.begin(), later.end());
    std::printf("%.2f %.2f %.2f\n", first, later[later.size() / 2], later.back());
    return first < 0 || later.front() < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child")
        return child();
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
    std::vector<double> firsts, medians, worsts;
    for (int i = 0; i < kLaunches; ++i) {
        const std::string command = std::string("'") + argv[0] + "' --child";
        FILE* out = popen(command.c_str(), "r");
        double f = 0, m = 0, w = 0;
        const bool read = out && std::fscanf(out, "%lf %lf %lf", &f, &m, &w) == 3;
        if (!out || pclose(out) != 0 || !read) {
            std::fprintf(stderr, "speech_latency_bench: launch %d gave no figures (no audio device or voice?)\n", i + 1);
            return 1;
        }
        firsts.push_back(f);
        medians.push_back(m);
        worsts.push_back(w);
    }
    const double firstWorst = *std::max_element(firsts.begin(), firsts.end());
    const double laterWorst = *std::max_element(worsts.begin(), worsts.end());
    const auto row = [](const char* what, const std::vector<double>& values) {
        std::printf("%-34s", what);
        for (const double v : values)
            std::printf(" %6.2f", v);
        std::printf("\n");
    };
    row("first press, each launch (ms):", firsts);
    row("later presses, median (ms):", medians);
    row("later presses, worst (ms):", worsts);
    std::printf("worst first press %.2f ms, worst later press %.2f ms, floor %.0f ms: %s\n", firstWorst, laterWorst,
                kFloorMs, firstWorst <= kFloorMs && laterWorst <= kFloorMs ? "within" : "OVER");
    return 0;
}
