// Speech from espeak-ng in its synchronous mode: each synthesis hands its samples and word events to a
// callback, chunk by chunk, until it is done (a long question takes a few ms in all).
// Supports: espeak's voices by name, English by default, at an unhurried pace, where each word begins.
// Lacks: SSML. espeak-ng keeps global state that cannot be set up twice in a process, so it is set up once,
// on first use, and lives until the process ends.
#pragma once

#include "engine/audio/speech_synth.h"

namespace engine {

class EspeakSynth final : public SpeechSynth {
public:
    // A little below espeak's usual 175 words a minute, for a six-year-old.
    static constexpr int kWordsPerMinute = 150;
    // Samples per chunk handed over: 20 ms, so that the first plays long before the last is made.
    static constexpr int kChunkMs = 20;

    // `voice` is an espeak voice name, "en" for English.
    explicit EspeakSynth(std::string voice = "en");

    bool hasVoice() const override { return m_sampleRate > 0; }
    std::string problem() const override { return m_problem; }
    int sampleRate() const override { return m_sampleRate; }
    void stream(const std::string& text, const OnChunk& onChunk) override;

private:
    std::string m_voice;
    int m_sampleRate { 0 };
    std::string m_problem;
};

} // namespace engine
