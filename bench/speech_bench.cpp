// Reading a question aloud on the desktop: the speech form of the longest shipped question and its
// espeak-ng synthesis into memory (goal: well under a frame, about 20 ms), and the answer sounds.
//   build/bench/speech_bench
#include "app/audio/answer_sounds.h"
#include "app/audio/speech_form.h"
#include "engine/audio/audio_mix.h"
#include "engine/backends/espeak/espeak_synth.h"

#include <benchmark/benchmark.h>

namespace {

const nlohmann::json kLongest = {
    { "question_en", "A bus has 14 children on it. 4 get off. How many children are still on the bus?" },
    { "answer", "A" }, { "choicea", "10" }, { "choiceb", "18" }, { "choicec", "11" }, { "choiced", "9" } };

void SpeechFormOfTheLongestQuestion(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(app::SpeechForm::ofRecord(kLongest));
}
BENCHMARK(SpeechFormOfTheLongestQuestion);

void SynthesisOfTheLongestQuestion(benchmark::State& state)
{
    engine::EspeakSynth synth;
    if (!synth.hasVoice()) {
        state.SkipWithError(synth.problem().c_str());
        return;
    }
    const std::string text = app::SpeechForm::ofRecord(kLongest);
    std::size_t samples = 0;
    for (auto _ : state)
        samples = synth.synthesize(text).size();
    state.counters["speech_s"] = static_cast<double>(samples) / synth.sampleRate();
}
BENCHMARK(SynthesisOfTheLongestQuestion)->Unit(benchmark::kMillisecond);

void AnswerSoundsMadeForAQuizScreen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(app::AnswerSounds());
}
BENCHMARK(AnswerSoundsMadeForAQuizScreen)->Unit(benchmark::kMicrosecond);

// What a sound under speech costs on the event thread: the whole remaining mix is rebuilt.
void MixOfASoundUnderTenSecondsOfSpeech(benchmark::State& state)
{
    const app::AnswerSounds sounds;
    for (auto _ : state) {
        engine::AudioMix mix(22050);
        mix.setSpeech(std::vector<std::int16_t>(22050 * 10, 1000));
        mix.addSound(sounds.right().samples);
        benchmark::DoNotOptimize(mix.render());
    }
}
BENCHMARK(MixOfASoundUnderTenSecondsOfSpeech)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
