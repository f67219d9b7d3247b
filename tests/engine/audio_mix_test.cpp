// The portable audio pieces: notes rendered to samples, rate conversion, the speech-first mix, and the
// silent recording audio of headless play.
#include "engine/audio/audio_mix.h"
#include "engine/audio/recording_audio.h"
#include "engine/audio/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

int peak(const std::vector<std::int16_t>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    int p = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        p = std::max(p, std::abs(static_cast<int>(samples[i])));
    return p;
}

// Zero crossings from below, per second: the pitch of a plain tone.
double pitch(const std::vector<std::int16_t>& samples, int rate)
{
    int rises = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++rises;
    return rises * static_cast<double>(rate) / samples.size();
}

TEST(SoundSynth, ANoteHasItsLengthPitchAndLevelAndStartsAndEndsInSilence)
{
    const Sound s = SoundSynth::render({ { 440, 0, 200, 0.5 } }, 22050);
    EXPECT_EQ(s.sampleRate, 22050);
    EXPECT_EQ(s.samples.size(), 4410u);
    EXPECT_EQ(s.duration(), 200);
    EXPECT_NEAR(pitch(s.samples, 22050), 440, 12);
    // The peak stays under the note's level and comes near it once the attack is over.
    EXPECT_LE(peak(s.samples), static_cast<int>(0.5 * 32767) + 1);
    EXPECT_GT(peak(s.samples), static_cast<int>(0.35 * 32767));
    // No click at either end: the first and last millisecond are nearly silent.
    EXPECT_LT(peak(s.samples, 0, 22), 0.1 * 32767);
    EXPECT_LT(peak(s.samples, s.samples.size() - 22), 0.02 * 32767);
}

TEST(SoundSynth, NotesLaterInTimeExtendTheSoundAndMixWithoutClipping)
{
    const Sound two = SoundSynth::render({ { 660, 0, 150, 0.4 }, { 880, 100, 250, 0.4 } }, 22050);
    EXPECT_EQ(two.duration(), 350);
    // Before the second note begins, only the first sounds; it has decayed but is not silent.
    EXPECT_GT(peak(two.samples, 0, 2205), 1000);
    const Sound loud = SoundSynth::render({ { 440, 0, 100, 0.9 }, { 440, 0, 100, 0.9 } }, 8000);
    EXPECT_EQ(peak(loud.samples), 32767);
}

TEST(Resample, KeepsTheDurationAndPitchAtAnotherRate)
{
    const Sound s = SoundSynth::render({ { 500, 0, 300, 0.5 } }, 44100);
    struct Case {
        int rate;
    };
    for (const Case c : { Case { 44100 }, Case { 22050 }, Case { 48000 }, Case { 16000 } }) {
        SCOPED_TRACE(c.rate);
        const std::vector<std::int16_t> out = resample(s, c.rate);
        EXPECT_NEAR(static_cast<double>(out.size()) / c.rate, 0.3, 0.001);
        EXPECT_NEAR(pitch(out, c.rate), 500, 15);
    }
    EXPECT_TRUE(resample(Sound { 0, { 1, 2, 3 } }, 22050).empty());
    EXPECT_TRUE(resample(Sound { 22050, {} }, 22050).empty());
}

std::vector<std::int16_t> constant(std::size_t n, std::int16_t v)
{
    return std::vector<std::int16_t>(n, v);
}

TEST(AudioMix, SpeechWinsASoundUnderSpeechIsDuckedAndComesBackWhenSpeechEnds)
{
    struct Case {
        const char* what;
        std::size_t speech;  // Samples of speech, at 1000.
        std::size_t sound;   // Samples of sound, at 8000.
        std::size_t at;      // Sample to look at.
        int expected;
    };
    const double ducked = 8000 * AudioMix::kDuckedLevel;
    const Case cases[] = {
        { "speech alone", 100, 0, 50, 1000 },
        { "sound alone", 0, 100, 50, 8000 },
        { "sound under speech", 100, 200, 50, static_cast<int>(1000 + ducked) },
        { "sound after the speech is over", 100, 200, 150, 8000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMix mix(1000);
        if (c.speech)
            mix.setSpeech(constant(c.speech, 1000));
        if (c.sound)
            mix.addSound(constant(c.sound, 8000));
        const auto out = mix.render();
        ASSERT_EQ(out.size(), std::max(c.speech, c.sound));
        EXPECT_EQ(out[c.at], c.expected);
    }
}

TEST(AudioMix, SpeechElsewhereDucksEverySoundWhileItLastsAndOurOwnSpeechStaysAsItIs)
{
    AudioMix mix(1000);
    mix.addSound(constant(200, 8000));
    mix.setSpeechElsewhere(true);
    EXPECT_FALSE(mix.speaking());
    const int ducked = static_cast<int>(8000 * AudioMix::kDuckedLevel);
    // The whole of the sound, past any speech of the mix's own: its end is not known.
    EXPECT_EQ(mix.render(), constant(200, static_cast<std::int16_t>(ducked)));
    mix.setSpeech(constant(50, 1000));
    auto out = mix.render();
    EXPECT_EQ(out[10], 1000 + ducked);
    EXPECT_EQ(out[100], ducked);
    mix.stopSpeech();
    mix.advance(60);
    mix.setSpeechElsewhere(false);
    out = mix.render();
    ASSERT_EQ(out.size(), 140u);
    EXPECT_EQ(out.front(), 8000);
}

TEST(AudioMix, AdvancingDropsWhatWasPlayedAndSpeechEndsWithItsLastSample)
{
    AudioMix mix(1000);
    mix.setSpeech(constant(100, 1000));
    mix.addSound(constant(150, 100));
    mix.advance(60);
    EXPECT_TRUE(mix.speaking());
    EXPECT_EQ(mix.remaining(), 90u);
    mix.advance(40);
    EXPECT_FALSE(mix.speaking());
    EXPECT_EQ(mix.render().front(), 100);
    mix.advance(1000);
    EXPECT_EQ(mix.remaining(), 0u);
    EXPECT_TRUE(mix.render().empty());
}

TEST(AudioMix, NewSpeechReplacesTheOldAndSoundsOverlap)
{
    AudioMix mix(1000);
    mix.setSpeech(constant(500, 1000));
    mix.advance(100);
    mix.setSpeech(constant(50, 2000));
    EXPECT_EQ(mix.render(), constant(50, 2000));
    mix.advance(50);
    mix.addSound(constant(10, 300));
    mix.addSound(constant(20, 400));
    const auto out = mix.render();
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[5], 700);
    EXPECT_EQ(out[15], 400);
}

TEST(AudioMix, SpeechAddedWhileItPlaysJoinsItsEndAndItsPlayedSamplesAreCounted)
{
    AudioMix mix(1000);
    mix.setSpeech(constant(30, 100));
    mix.addSound(constant(40, 40));
    mix.advance(20);
    const auto more = constant(30, 200);
    mix.appendSpeech(more.data(), more.size());
    EXPECT_EQ(mix.speechLeft(), 40u);
    EXPECT_EQ(mix.speechPlayed(), 20u);
    const auto out = mix.render();
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(out[5], 100 + 40 / 4) << "the sound ducked under the first part";
    EXPECT_EQ(out[15], 200 + 40 / 4) << "and under the part added";
    EXPECT_EQ(out[30], 200);
    // Past its end the count stops; new speech counts from nothing.
    mix.advance(100);
    EXPECT_EQ(mix.speechPlayed(), 60u);
    mix.setSpeech(constant(10, 1));
    EXPECT_EQ(mix.speechPlayed(), 0u);
}

TEST(RecordingAudio, ThePlaceOfTheSpeechMovesWordByWordAtTheRecordedPace)
{
    ManualClock clock;
    RecordingAudio audio(clock);
    EXPECT_FALSE(audio.speechPosition());
    audio.speak("Café one two");  // "é" is two bytes: "one" begins at byte 6, "two" at 10.
    const auto at = [&](Milliseconds ms) {
        clock.advance(ms);
        return audio.speechPosition();
    };
    EXPECT_EQ(at(0), 0u);
    EXPECT_EQ(at(4 * RecordingAudio::kMsPerCharacter), 0u) << "the space after Café is still Café's";
    EXPECT_EQ(at(RecordingAudio::kMsPerCharacter), 6u);
    EXPECT_EQ(at(4 * RecordingAudio::kMsPerCharacter), 10u);
    EXPECT_FALSE(at(3 * RecordingAudio::kMsPerCharacter)) << "ended";
    audio.speak("three four");
    audio.stopSpeech();
    EXPECT_FALSE(audio.speechPosition()) << "stopped";
}

TEST(AudioMix, StoppedSpeechFadesOutWithinAFewMillisecondsAndLeavesTheSounds)
{
    AudioMix mix(22050);
    mix.setSpeech(constant(22050, 10000));
    mix.addSound(constant(22050, 1000));
    mix.stopSpeech();
    EXPECT_FALSE(mix.speaking());
    const auto fade = static_cast<std::size_t>(AudioMix::kStopFadeMs * 22050 / 1000);
    const auto out = mix.render();
    ASSERT_EQ(out.size(), 22050u);
    // Falling from near the speech's level to near nothing, never rising.
    EXPECT_GT(out[0], 9000);
    for (std::size_t i = 1; i < fade; ++i)
        ASSERT_LE(out[i], out[i - 1]);
    EXPECT_LT(out[fade - 1], 1000 + 100);
    // The sound goes on, at full level now that the speech has gone.
    EXPECT_EQ(out[fade + 1], 1000);
}

TEST(AudioMix, TheMixClipsRatherThanWrapsAround)
{
    AudioMix mix(1000);
    mix.addSound(constant(5, 30000));
    mix.addSound(constant(5, 30000));
    EXPECT_EQ(mix.render().front(), 32767);
    mix.addSound(constant(5, -32768));
    mix.addSound(constant(5, -32768));
    mix.addSound(constant(5, -32768));
    mix.addSound(constant(5, -32768));
    EXPECT_EQ(mix.render().front(), -32768);
}

TEST(RecordingAudio, KeepsWhatWasSpokenAndCountsSpeechAsUnderWayForItsLength)
{
    ManualClock clock;
    RecordingAudio audio(clock);
    EXPECT_FALSE(audio.isSpeaking());
    audio.speak("one two");  // 7 characters.
    EXPECT_TRUE(audio.isSpeaking());
    clock.advance(7 * RecordingAudio::kMsPerCharacter - 1);
    EXPECT_TRUE(audio.isSpeaking());
    clock.advance(1);
    EXPECT_FALSE(audio.isSpeaking());
    // A stop after the end silences nothing and is not counted.
    audio.stopSpeech();
    EXPECT_EQ(audio.stops(), 0);

    audio.speak("three");
    audio.stopSpeech();
    EXPECT_FALSE(audio.isSpeaking());
    EXPECT_EQ(audio.stops(), 1);
    EXPECT_EQ(audio.spoken(), (std::vector<std::string> { "one two", "three" }));
    EXPECT_TRUE(audio.hasSpoken("two"));
    EXPECT_TRUE(audio.hasSpoken("ree"));
    EXPECT_FALSE(audio.hasSpoken("four"));
}

TEST(RecordingAudio, CountsCharactersNotBytesAndMarksSoundsThatCameDuringSpeech)
{
    ManualClock clock;
    RecordingAudio audio(clock);
    audio.speak("7 − 2");  // The minus sign takes three bytes in UTF-8 but is one character.
    clock.advance(5 * RecordingAudio::kMsPerCharacter);
    EXPECT_FALSE(audio.isSpeaking());

    const Sound chime = SoundSynth::render({ { 880, 0, 250, 0.3 } });
    audio.play(chime);
    audio.speak("four");
    clock.advance(10);
    audio.play(chime);
    ASSERT_EQ(audio.sounds().size(), 2u);
    EXPECT_FALSE(audio.sounds()[0].ducked);
    EXPECT_TRUE(audio.sounds()[1].ducked);
    EXPECT_EQ(audio.sounds()[1].at, clock.now());
    EXPECT_EQ(audio.sounds()[1].duration, 250);
}

} // namespace
} // namespace engine
