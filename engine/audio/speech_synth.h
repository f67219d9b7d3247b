// A speech synthesiser that turns text into samples in memory, for backends that play speech themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SpeechSynth {
public:
    virtual ~SpeechSynth() = default;
    // False when no voice could be loaded; then synthesize gives nothing and problem() says why.
    virtual bool hasVoice() const = 0;
    virtual std::string problem() const = 0;
    virtual int sampleRate() const = 0;
    // Mono 16-bit samples of `text` (UTF-8) read aloud, synthesised before it returns.
    virtual std::vector<std::int16_t> synthesize(const std::string& text) = 0;
};

} // namespace engine
