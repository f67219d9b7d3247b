// Speech through the script library's numbrook_speech_* functions, sounds through its numbrook_sound_*
// ones. The page reports the start and end of an utterance, a browser that cannot speak at all and the
// browser's list of voices through numbrook_speech_*; they come on the page's one thread, between passes
// of the loop.
#include "engine/backends/web/page_audio.h"

#include "engine/audio/audio_mix.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>

extern "C" {
int numbrook_speech_available();
void numbrook_speech_speak(const char* text);
void numbrook_speech_stop();
int numbrook_speech_speaking();
int numbrook_speech_position();
int numbrook_sound_play(const std::int16_t* samples, int count, int rate);
void numbrook_sound_duck(double level);
}

namespace engine {

namespace {

class PageAudio final : public Audio {
public:
    explicit PageAudio(Console& console) : m_console(console)
    {
        current() = this;
    }
    ~PageAudio() override
    {
        if (current() == this)
            current() = nullptr;
        numbrook_speech_stop();
    }
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;

    // The audio the page's reports go to: the latest made, while it lives.
    static PageAudio*& current()
    {
        static PageAudio* audio = nullptr;
        return audio;
    }

    void speak(const std::string& text) override
    {
        if (!speechReady())
            return;
        // The sounds are ducked once the utterance starts: one that never does ducks nothing.
        numbrook_speech_speak(text.c_str());
    }

    void stopSpeech() override
    {
        if (m_speech != Stage::Ready)
            return;
        numbrook_speech_stop();
        setDucked(false);
    }

    bool isSpeaking() const override { return m_speech == Stage::Ready && numbrook_speech_speaking() != 0; }

    std::optional<std::size_t> speechPosition() const override
    {
        if (!isSpeaking())
            return std::nullopt;
        const int at = numbrook_speech_position();
        return at < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(at));
    }

    void prepare() override
    {
        // The voices start loading, in a task of their own that the frame the warm-up fell in need not
        // wait for. The sounds need nothing: the page makes their audio context inside the first touch,
        // as a browser wants.
        emscripten_async_call([](void*) {
            if (PageAudio* audio = current())
                audio->speechReady();
        }, nullptr, 0);
    }

    void play(const Sound& sound) override
    {
        // A missed end of speech must not keep the sounds ducked: the browser's own word counts here.
        setDucked(isSpeaking());
        if (m_soundMissing)
            return;
        const int played = numbrook_sound_play(sound.samples.data(), static_cast<int>(sound.samples.size()), sound.sampleRate);
        if (played == 0) {
            m_soundMissing = true;
            m_console.diagnostic("audio: no sound device, carrying on silently (the browser has no Web Audio)");
        } else if (played < 0 && !m_rateRefused) {
            m_rateRefused = true;
            m_console.diagnostic("audio: the browser refused a sound of " + std::to_string(sound.sampleRate) + " Hz");
        }
    }

    void speechStarted() { setDucked(true); }

    // The browser took an utterance, never started it and lists no voice: it cannot speak. Said once, and
    // nothing is ducked or asked of it again.
    void speechImpossible()
    {
        m_speech = Stage::Missing;
        setDucked(false);
        reportSilence("the browser lists no voice and never started speaking");
    }

    // The utterance under way ended, or failed with `problem` (empty when it was only cut short).
    void speechEnded(const std::string& problem)
    {
        setDucked(isSpeaking());
        if (!problem.empty())
            reportSilence("the browser could not speak: " + problem);
    }

    void voicesListed(int count)
    {
        if (count == 0)
            reportSilence("the browser lists no voice");
    }

private:
    enum class Stage { NotTried, Ready, Missing };

    bool speechReady()
    {
        if (m_speech == Stage::NotTried) {
            m_speech = numbrook_speech_available() ? Stage::Ready : Stage::Missing;
            if (m_speech == Stage::Missing)
                reportSilence("the browser has no speech synthesis");
        }
        return m_speech == Stage::Ready;
    }

    // Sounds under the browser's speech play at the level they would under speech of our own.
    void setDucked(bool ducked)
    {
        if (ducked == m_ducked)
            return;
        m_ducked = ducked;
        numbrook_sound_duck(ducked ? AudioMix::kDuckedLevel : 1.0);
    }

    // One line in all, whichever way the browser turns out to have no voice.
    void reportSilence(const std::string& why)
    {
        if (m_reported)
            return;
        m_reported = true;
        m_console.diagnostic("speech: no voice, reading aloud stays silent (" + why + ")");
    }

    Console& m_console;
    Stage m_speech { Stage::NotTried };
    bool m_reported { false };
    bool m_ducked { false };
    bool m_soundMissing { false };
    bool m_rateRefused { false };
};

} // namespace

AudioFactory pageAudio()
{
    return [](const Clock&, Console& console) { return std::make_unique<PageAudio>(console); };
}

} // namespace engine

extern "C" {

// `problem` is the browser's error for an utterance that failed, empty for one that ended or was cut short.
EMSCRIPTEN_KEEPALIVE void numbrook_speech_ended(const char* problem)
{
    if (auto* audio = engine::PageAudio::current())
        audio->speechEnded(problem ? problem : "");
}

EMSCRIPTEN_KEEPALIVE void numbrook_speech_started()
{
    if (auto* audio = engine::PageAudio::current())
        audio->speechStarted();
}

EMSCRIPTEN_KEEPALIVE void numbrook_speech_voiceless()
{
    if (auto* audio = engine::PageAudio::current())
        audio->speechImpossible();
}

EMSCRIPTEN_KEEPALIVE void numbrook_speech_voices(int count)
{
    if (auto* audio = engine::PageAudio::current())
        audio->voicesListed(count);
}

}
