// Speech from espeak-ng, synthesised in memory before the call returns (a long question takes a few ms).
// Supports: espeak's voices by name, English by default, at an unhurried pace. Lacks: SSML, events while
// speaking. espeak-ng keeps global state that cannot be set up twice in a process, so it is set up once,
// on first use, and lives until the process ends.
#pragma once

#include "engine/audio/speech_synth.h"

namespace engine {

class EspeakSynth final : public SpeechSynth {
public:
    // A little below espeak's usual 175 words a minute, for a six-year-old.
    static constexpr int kWordsPerMinute = 150;

    // `voice` is an espeak voice name, "en" for English.
    explicit EspeakSynth(std::string voice = "en");

    bool hasVoice() const override { return m_sampleRate > 0; }
    std::string problem() const override { return m_problem; }
    int sampleRate() const override { return m_sampleRate; }
    std::vector<std::int16_t> synthesize(const std::string& text) override;

private:
    std::string m_voice;
    int m_sampleRate { 0 };
    std::string m_problem;
};

} // namespace engine
