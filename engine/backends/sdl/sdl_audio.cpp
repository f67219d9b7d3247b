// The SDL audio device, fed from the event thread through SDL's queue.
#include "engine/backends/sdl/sdl_audio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

// ALSA writes its own lines to standard error when there is no sound card; SDL's error says the same
// in one line, so the search for a device is kept quiet and only our diagnostic is seen.
class QuietStderr {
public:
    QuietStderr() : m_saved(dup(STDERR_FILENO))
    {
        const int null = open("/dev/null", O_WRONLY);
        if (m_saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~QuietStderr()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved;
};

// Opens the default device as asked, or gives 0 and leaves SDL's error.
SDL_AudioDeviceID openDevice(int rate)
{
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // About 12 ms at 22 kHz: the device takes the first samples of speech soon after they are queued,
    // and a stop is heard at once.
    want.samples = SdlAudio::kDeviceBufferSamples;
    SDL_AudioSpec have {};
    // No changes allowed: SDL converts to what the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", error.c_str());
    }
    return device;
}

} // namespace

SdlAudio::SdlAudio(Console& console, SynthFactory makeSynth) : m_console(console), m_makeSynth(std::move(makeSynth)) {}

bool SdlAudio::deviceReady()
{
    if (m_deviceStage == Stage::NotTried) {
        m_device = openDevice(kRate);
        m_deviceStage = m_device != 0 ? Stage::Ready : Stage::Missing;
        if (m_device != 0)
            SDL_PauseAudioDevice(m_device, 0);
        else
            m_console.diagnostic(std::string("audio: no sound device, carrying on silently (") + SDL_GetError() + ")");
    }
    return m_deviceStage == Stage::Ready;
}

bool SdlAudio::voiceReady()
{
    if (m_voiceStage == Stage::NotTried) {
        if (m_makeSynth)
            m_synth = m_makeSynth();
        m_voiceStage = m_synth && m_synth->hasVoice() ? Stage::Ready : Stage::Missing;
        if (m_voiceStage == Stage::Missing)
            m_console.diagnostic("speech: no voice, reading aloud stays silent ("
                                 + (m_synth ? m_synth->problem() : std::string("no synthesiser")) + ")");
    }
    return m_voiceStage == Stage::Ready;
}

SdlAudio::~SdlAudio()
{
    if (m_device == 0)
        return;
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::catchUp() const
{
    if (m_device == 0)
        return;
    const std::size_t left = SDL_GetQueuedAudioSize(m_device) / sizeof(std::int16_t);
    if (left < m_queued)
        m_mix.advance(m_queued - left);
    m_queued = left;
}

void SdlAudio::requeue()
{
    // Locked, so that the device takes nothing between the look at the queue and its refill.
    SDL_LockAudioDevice(m_device);
    catchUp();
    SDL_ClearQueuedAudio(m_device);
    const std::vector<std::int16_t> mix = m_mix.render();
    m_queued = 0;
    if (!mix.empty() && SDL_QueueAudio(m_device, mix.data(), static_cast<Uint32>(mix.size() * sizeof(std::int16_t))) == 0)
        m_queued = mix.size();
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::prepare()
{
    // With no synthesiser of its own (the browser speaks), only the device.
    if (deviceReady() && m_makeSynth)
        voiceReady();
}

void SdlAudio::speak(const std::string& text)
{
    // No device: the voice does not matter and is not reported on top.
    if (!deviceReady() || !voiceReady())
        return;
    const int synthRate = m_synth->sampleRate();
    bool first = true;
    m_words.clear();
    // Each chunk is queued as it comes, so the device starts on the first while espeak makes the rest.
    m_synth->stream(text, [&](const std::int16_t* samples, std::size_t count, const std::vector<SpokenWord>& words) {
        for (const SpokenWord& w : words)
            m_words.push_back({ static_cast<std::size_t>(static_cast<double>(w.sample) * kRate / synthRate), w.byte });
        if (count == 0)
            return;  // Word events alone: nothing to play.
        std::vector<std::int16_t> chunk(samples, samples + count);
        if (synthRate != kRate)
            chunk = resample({ synthRate, std::move(chunk) }, kRate);
        if (!first) {
            appendChunk(chunk);
            return;
        }
        first = false;
        SDL_LockAudioDevice(m_device);
        catchUp();
        m_mix.setSpeech(std::move(chunk));
        requeue();
        SDL_UnlockAudioDevice(m_device);
    });
    if (first) {
        // Nothing to say: what was under way stops as for a new speech.
        SDL_LockAudioDevice(m_device);
        catchUp();
        m_mix.setSpeech({});
        requeue();
        SDL_UnlockAudioDevice(m_device);
    }
}

void SdlAudio::appendChunk(const std::vector<std::int16_t>& chunk)
{
    // Past the sounds' end the mix of the new part is the speech alone and only joins the end of the queue,
    // which needs no hold on the device: the device only takes from the queue's front, and our count of what
    // is queued is ours, on this thread. The device's lock is taken only to remix over sounds.
    catchUp();
    const bool overSounds = m_mix.remaining() > m_mix.speechLeft();
    m_mix.appendSpeech(chunk.data(), chunk.size());
    if (overSounds) {
        SDL_LockAudioDevice(m_device);
        requeue();
        SDL_UnlockAudioDevice(m_device);
        return;
    }
    if (SDL_QueueAudio(m_device, chunk.data(), static_cast<Uint32>(chunk.size() * sizeof(std::int16_t))) == 0)
        m_queued += chunk.size();
}

std::optional<std::size_t> SdlAudio::speechPosition() const
{
    if (!isSpeaking())
        return std::nullopt;
    const std::size_t played = m_mix.speechPlayed();
    std::size_t byte = 0;
    for (const SpokenWord& w : m_words)
        if (w.sample <= played)
            byte = w.byte;
    return byte;
}

void SdlAudio::stopSpeech()
{
    if (m_device == 0)
        return;
    SDL_LockAudioDevice(m_device);
    catchUp();
    if (m_mix.speaking()) {
        m_mix.stopSpeech();
        requeue();
    }
    SDL_UnlockAudioDevice(m_device);
}

bool SdlAudio::isSpeaking() const
{
    if (m_device == 0)
        return false;
    catchUp();
    return m_mix.speaking();
}

void SdlAudio::setSpeechElsewhere(bool speaking)
{
    if (m_mix.speechElsewhere() == speaking)
        return;
    if (m_device == 0) {
        m_mix.setSpeechElsewhere(speaking);
        return;
    }
    SDL_LockAudioDevice(m_device);
    catchUp();
    m_mix.setSpeechElsewhere(speaking);
    requeue();
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::play(const Sound& sound)
{
    if (!deviceReady())
        return;
    const std::vector<std::int16_t> samples = resample(sound, kRate);
    SDL_LockAudioDevice(m_device);
    catchUp();
    m_mix.addSound(samples);
    requeue();
    SDL_UnlockAudioDevice(m_device);
}

} // namespace engine
