// The audio and speech service of a launch: a text read aloud and short sounds, with speech first.
// Backends play it; every call returns at once and none waits for the sound to end.
#pragma once

#include "engine/audio/sound.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"

#include <functional>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    // Reads `text` aloud from its beginning, cutting off any speech under way.
    virtual void speak(const std::string& text) = 0;
    // Silences speech at once; nothing when none is under way.
    virtual void stopSpeech() = 0;
    virtual bool isSpeaking() const = 0;
    // Plays a short sound now. Speech wins: while speech sounds, the sound is ducked well under it.
    virtual void play(const Sound& sound) = 0;
    // Where the speech under way has got to: the byte of its text where the word now said begins. Nothing
    // when no speech sounds, or when the backend cannot tell.
    virtual std::optional<std::size_t> speechPosition() const { return std::nullopt; }
    // Opens what speech needs (the device, the voice) now, ahead of the first speech, so that it starts
    // at once; nothing where there is nothing to open.
    virtual void prepare() {}
};

// Makes a launch's audio, on the launch's clock; a missing device or voice is reported on `console`.
using AudioFactory = std::function<std::unique_ptr<Audio>(const Clock& clock, Console& console)>;

} // namespace engine
