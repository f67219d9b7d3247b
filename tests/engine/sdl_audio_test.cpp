// The desktop audio: espeak-ng's synthesis, and the SDL device that plays it, on SDL's dummy driver
// (which plays in real time into nothing) and on a driver that does not exist.
#include "engine/backends/espeak/espeak_synth.h"
#include "engine/backends/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

TEST(EspeakSynth, SpeaksEnglishIntoMemoryLongerTextsTakingLonger)
{
    EspeakSynth synth;
    ASSERT_TRUE(synth.hasVoice()) << synth.problem();
    EXPECT_EQ(synth.sampleRate(), 22050);
    const auto shortText = synth.synthesize("What is three plus four?");
    const auto longText = synth.synthesize(
        "A bus has fourteen children on it. Four get off. How many children are still on the bus? A: ten. "
        "B: eighteen. C: eleven. D: nine.");
    // Between half a second and five seconds for a short question at about 150 words a minute.
    EXPECT_GT(shortText.size(), 22050u / 2);
    EXPECT_LT(shortText.size(), 22050u * 5);
    EXPECT_GT(longText.size(), 3 * shortText.size());
    EXPECT_TRUE(synth.synthesize("").empty());
}

TEST(EspeakSynth, ComesInChunksAndTellsWhereEachWordBeginsInTheTextAndTheSpeech)
{
    EspeakSynth synth;
    ASSERT_TRUE(synth.hasVoice()) << synth.problem();
    // A character past the first byte: "é" is two bytes of UTF-8, so the words after it start a byte later.
    const std::string text = "Café: three plus four. A: seven.";
    std::vector<SpokenWord> words;
    std::size_t chunks = 0, samples = 0;
    synth.stream(text, [&](const std::int16_t*, std::size_t count, const std::vector<SpokenWord>& found) {
        chunks += count > 0 ? 1 : 0;
        samples += count;
        words.insert(words.end(), found.begin(), found.end());
    });
    EXPECT_GT(chunks, 5u) << "handed over whole, not as it is made";
    std::vector<std::size_t> bytes;
    for (const SpokenWord& w : words)
        bytes.push_back(w.byte);
    EXPECT_EQ(bytes, (std::vector<std::size_t> { 0, 7, 13, 18, 24, 27 })) << "words at the bytes of Café, three, plus, four, A, seven";
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_GT(words[i].sample, words[i - 1].sample);
    EXPECT_LT(words.back().sample, samples);
}

TEST(EspeakSynth, AVoiceThatIsNotThereIsReportedNotFatal)
{
    EspeakSynth synth("no-such-voice-xx");
    EXPECT_FALSE(synth.hasVoice());
    EXPECT_NE(synth.problem().find("no-such-voice-xx"), std::string::npos);
    EXPECT_TRUE(synth.synthesize("four").empty());
    // espeak-ng's one global state is not spoilt: English still loads and speaks afterwards.
    EspeakSynth good;
    EXPECT_TRUE(good.hasVoice());
    EXPECT_FALSE(good.synthesize("four").empty());
}

// A synthesiser that gives a second of a tone for any text, or has no voice at all.
class FakeSynth final : public SpeechSynth {
public:
    explicit FakeSynth(bool voice) : m_voice(voice) {}
    bool hasVoice() const override { return m_voice; }
    std::string problem() const override { return m_voice ? "" : "no voice data"; }
    int sampleRate() const override { return 22050; }
    // In ten chunks, a word at the start of each.
    void stream(const std::string& text, const OnChunk& onChunk) override
    {
        ++calls;
        if (!m_voice || text.empty())
            return;
        const std::vector<std::int16_t> chunk(2205, 2000);
        for (std::size_t i = 0; i < 10; ++i)
            onChunk(chunk.data(), chunk.size(), { SpokenWord { i * chunk.size(), i } });
    }
    int calls { 0 };

private:
    bool m_voice;
};

int diagnosticsStartingWith(const Console& console, const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : console.diagnostics())
        if (line.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

TEST(SdlAudio, WithoutADeviceOrAVoiceItCarriesOnSilentlyAfterOneDiagnostic)
{
    struct Case {
        const char* driver;
        bool voice;
        bool device;
        int deviceLines;
        int voiceLines;
    };
    const Case cases[] = {
        { "dummy", true, true, 0, 0 },
        { "dummy", false, true, 0, 1 },
        { "no-such-audio-driver", true, false, 1, 0 },
        // No device: the missing voice does not matter and is not reported on top.
        { "no-such-audio-driver", false, false, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + (c.voice ? " with a voice" : " without a voice"));
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        Console console(Echo::Off);
        int made = 0;
        SdlAudio audio(console, [&] {
            ++made;
            return std::make_unique<FakeSynth>(c.voice);
        });
        // Nothing is opened or made, nor reported, before the first sound or speech.
        EXPECT_FALSE(audio.hasDevice());
        EXPECT_FALSE(audio.isSpeaking());
        audio.stopSpeech();
        EXPECT_TRUE(console.diagnostics().empty());
        EXPECT_EQ(made, 0);
        audio.speak("three");
        audio.play(Sound { 22050, std::vector<std::int16_t>(2205, 100) });
        audio.speak("four");
        EXPECT_EQ(audio.isSpeaking(), c.device && c.voice);
        audio.stopSpeech();
        EXPECT_FALSE(audio.isSpeaking());
        EXPECT_EQ(audio.hasDevice(), c.device);
        // Tried once: a voice only where there is a device to speak on.
        EXPECT_EQ(made, c.device ? 1 : 0);
        EXPECT_EQ(diagnosticsStartingWith(console, "audio: no sound device"), c.deviceLines);
        EXPECT_EQ(diagnosticsStartingWith(console, "speech: no voice"), c.voiceLines);
        EXPECT_EQ(console.diagnostics().size(), static_cast<std::size_t>(c.deviceLines + c.voiceLines));
    }
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudio, ASecondSpeakStartsAgainAndASoundDoesNotEndTheSpeech)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Console console(Echo::Off);
    FakeSynth* fake = nullptr;
    SdlAudio audio(console, [&] {
        auto synth = std::make_unique<FakeSynth>(true);
        fake = synth.get();
        return synth;
    });
    audio.speak("one");
    ASSERT_TRUE(audio.hasDevice());
    audio.speak("one");
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->calls, 2);
    audio.play(Sound { 44100, std::vector<std::int16_t>(4410, 100) });
    EXPECT_TRUE(audio.isSpeaking());
    audio.stopSpeech();
    EXPECT_FALSE(audio.isSpeaking());
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace engine
