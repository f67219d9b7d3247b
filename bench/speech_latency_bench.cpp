// How long a press of the speaker waits for its sound: from the call to speak to the moment SDL's audio
// device has taken the first sample of the speech, on the first press of a process (a launch) and on
// the presses after it, against the floor of 20 ms. Runs on SDL's dummy audio driver unless
// SDL_AUDIODRIVER names another; each first press is a fresh child process, since espeak-ng is set up
// once per process.
//   build/bench/speech_latency_bench
#include "app/audio/speech_form.h"
#include "engine/backends/espeak/espeak_synth.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/core/console.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFloorMs = 20;
constexpr int kLaunches = 7;
constexpr int kLaterPresses = 20;

const nlohmann::json kQuestion = {
    { "question_en", "A bus has 14 children on it. 4 get off. How many children are still on the bus?" },
    { "answer", "A" }, { "choicea", "10" }, { "choiceb", "18" }, { "choicec", "11" }, { "choiced", "9" } };

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The device an SdlAudio opens: SDL numbers opened devices from 2, and it is the only one here.
constexpr SDL_AudioDeviceID kDevice = 2;

// What one press left to see: when the call to speak returned, and the device's queue after it.
struct Press {
    double returnedMs { 0 };
    std::vector<std::pair<double, std::size_t>> queue;  // Time from the press and samples still queued.
};

Press press(engine::SdlAudio& audio, const std::string& text)
{
    audio.stopSpeech();
    // Past the stop's fade, with nothing left queued.
    while (SDL_GetQueuedAudioSize(kDevice) > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    Press p;
    const Clock::time_point start = Clock::now();
    audio.speak(text);
    p.returnedMs = msSince(start);
    while (msSince(start) < 200) {
        p.queue.emplace_back(msSince(start), SDL_GetQueuedAudioSize(kDevice) / sizeof(std::int16_t));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return p;
}

// The speech is `samples` long, so fewer left queued means the device has taken its first sample. One taken
// inside the call to speak is counted at the call's end: an upper bound.
double latency(const Press& p, std::size_t samples)
{
    for (const auto& [at, queued] : p.queue)
        if (queued < samples)
            return at;
    return -1;
}

int child()
{
    const std::string text = app::SpeechForm::ofRecord(kQuestion);
    engine::Console console;
    engine::SdlAudio audio(console, [] { return std::make_unique<engine::EspeakSynth>(); });
    // As a quiz screen does once it is shown, a moment before the pupil can press the speaker.
    audio.prepare();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Press first = press(audio, text);
    std::vector<Press> later;
    for (int i = 0; i < kLaterPresses; ++i)
        later.push_back(press(audio, text));
    audio.stopSpeech();
    const std::size_t samples = engine::EspeakSynth().synthesize(text).size();
    std::vector<double> laterMs;
    for (const Press& p : later)
        laterMs.push_back(latency(p, samples));
    std::sort(laterMs.begin(), laterMs.end());
    const double firstMs = latency(first, samples);
    std::printf("%.2f %.2f %.2f\n", firstMs, laterMs[laterMs.size() / 2], laterMs.back());
    return firstMs < 0 || laterMs.front() < 0 || samples == 0 ? 1 : 0;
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
        if (!out || std::fscanf(out, "%lf %lf %lf", &f, &m, &w) != 3 || pclose(out) != 0) {
            std::fprintf(stderr, "speech_latency_bench: launch %d gave no figures (no audio device or voice?)\n", i + 1);
            return 1;
        }
        firsts.push_back(f);
        medians.push_back(m);
        worsts.push_back(w);
    }
    const double firstWorst = *std::max_element(firsts.begin(), firsts.end());
    const double laterWorst = *std::max_element(worsts.begin(), worsts.end());
    std::printf("%-34s", "first press, each launch (ms):");
    for (const double f : firsts)
        std::printf(" %6.2f", f);
    std::printf("\n%-34s", "later presses, median (ms):");
    for (const double m : medians)
        std::printf(" %6.2f", m);
    std::printf("\n%-34s", "later presses, worst (ms):");
    for (const double w : worsts)
        std::printf(" %6.2f", w);
    std::printf("\nworst first press %.2f ms, worst later press %.2f ms, floor %.0f ms: %s\n", firstWorst, laterWorst,
                kFloorMs, firstWorst <= kFloorMs && laterWorst <= kFloorMs ? "within" : "OVER");
    return 0;
}
