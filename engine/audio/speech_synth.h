// A speech synthesiser that turns text into samples in memory, for backends that play speech themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Where a word of the text begins in the speech: its first sample, and its first byte in the text.
struct SpokenWord {
    std::size_t sample { 0 };
    std::size_t byte { 0 };
};

class SpeechSynth {
public:
    // Samples as they are made, in order, with the words that begin among them (sample counted from the
    // start of the whole speech).
    using OnChunk = std::function<void(const std::int16_t* samples, std::size_t count, const std::vector<SpokenWord>& words)>;

    virtual ~SpeechSynth() = default;
    // False when no voice could be loaded; then synthesis gives nothing and problem() says why.
    virtual bool hasVoice() const = 0;
    virtual std::string problem() const = 0;
    virtual int sampleRate() const = 0;
    // Mono 16-bit samples of `text` (UTF-8) read aloud, handed over a chunk at a time while the rest is
    // made, so that the first can play before the last exists; all of it before the call returns.
    virtual void stream(const std::string& text, const OnChunk& onChunk) = 0;
    // The same speech whole, and its words when `words` is given.
    std::vector<std::int16_t> synthesize(const std::string& text, std::vector<SpokenWord>* words = nullptr)
    {
        std::vector<std::int16_t> out;
        stream(text, [&](const std::int16_t* samples, std::size_t count, const std::vector<SpokenWord>& found) {
            out.insert(out.end(), samples, samples + count);
            if (words)
                words->insert(words->end(), found.begin(), found.end());
        });
        return out;
    }
};

} // namespace engine
