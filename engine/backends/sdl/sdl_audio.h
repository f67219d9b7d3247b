// Audio through an SDL audio device: speech from a synthesiser and short sounds, mixed on the event thread
// and queued to the device, so none of our code runs on SDL's audio thread.
// Supports: one mono device at the synthesiser's rate, speech over ducked sounds. Lacks: volume of its
// own (the device's rules), pausing, more than one voice.
#pragma once

#include "engine/audio/audio.h"
#include "engine/audio/audio_mix.h"
#include "engine/audio/speech_synth.h"
#include "engine/core/console.h"

#include <cstdint>
#include <memory>

namespace engine {

class SdlAudio final : public Audio {
public:
    static constexpr int kFallbackRate = 22050;

    // Opens the default device. With no device, or no voice, it carries on silently after one diagnostic.
    SdlAudio(Console& console, std::unique_ptr<SpeechSynth> synth);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void speak(const std::string& text) override;
    void stopSpeech() override;
    bool isSpeaking() const override;
    void play(const Sound& sound) override;

    bool hasDevice() const { return m_device != 0; }

private:
    // Drops from the mix what the device has played since the last look.
    void catchUp() const;
    // Puts the mix in place of the device's queue.
    void requeue();

    std::unique_ptr<SpeechSynth> m_synth;
    std::uint32_t m_device { 0 };
    int m_rate { kFallbackRate };
    mutable AudioMix m_mix { kFallbackRate };
    mutable std::size_t m_queued { 0 };
};

} // namespace engine
