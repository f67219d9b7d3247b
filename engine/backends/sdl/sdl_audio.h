// Audio through an SDL audio device: speech from a synthesiser and short sounds, mixed on the event thread
// and queued to the device, so none of our code runs on SDL's audio thread. The device is opened with the
// first sound or speech and the synthesiser made with the first speech, off the start-up path, or both
// ahead of time by prepare(). Speech is queued chunk by chunk while it is synthesised.
// Supports: one mono device, speech over ducked sounds. Lacks: volume of its own (the device's rules),
// pausing, more than one voice.
#pragma once

#include "engine/audio/audio.h"
#include "engine/audio/audio_mix.h"
#include "engine/audio/speech_synth.h"
#include "engine/core/console.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class SdlAudio final : public Audio {
public:
    // The device's rate: espeak-ng's own, so that speech needs no conversion.
    static constexpr int kRate = 22050;
    // The device's own buffer: what it takes at a time, and so about the longest a first sample waits.
    static constexpr int kDeviceBufferSamples = 256;

    using SynthFactory = std::function<std::unique_ptr<SpeechSynth>()>;

    // With no device, or no voice, it carries on silently after one diagnostic on `console`, which must
    // outlive it.
    SdlAudio(Console& console, SynthFactory makeSynth);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void speak(const std::string& text) override;
    void stopSpeech() override;
    bool isSpeaking() const override;
    void play(const Sound& sound) override;
    std::optional<std::size_t> speechPosition() const override;
    void prepare() override;

    // Speech played by someone else (the browser's synthesiser) starts or ends: sounds from then on, and
    // the rest of those playing, are ducked under it as under speech of our own.
    void setSpeechElsewhere(bool speaking);

    // False until the first sound or speech, and for good when there is no device.
    bool hasDevice() const { return m_device != 0; }

private:
    // Opens the device the first time; false when there is none.
    bool deviceReady();
    // Makes the synthesiser the first time; false when it has no voice.
    bool voiceReady();
    // Drops from the mix what the device has played since the last look.
    void catchUp() const;
    // Puts the mix in place of the device's queue.
    void requeue();
    // Adds a chunk of the speech under way to the mix and the queue.
    void appendChunk(const std::vector<std::int16_t>& chunk);

    enum class Stage { NotTried, Ready, Missing };

    Console& m_console;
    SynthFactory m_makeSynth;
    std::unique_ptr<SpeechSynth> m_synth;
    Stage m_deviceStage { Stage::NotTried };
    Stage m_voiceStage { Stage::NotTried };
    std::uint32_t m_device { 0 };
    mutable AudioMix m_mix { kRate };
    mutable std::size_t m_queued { 0 };
    // Where the words of the speech under way begin, in samples at the device's rate.
    std::vector<SpokenWord> m_words;
};

} // namespace engine
