// The answer sounds: short, soft, and telling right from wrong by their pitch.
#include "app/audio/answer_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

int peak(const engine::Sound& s)
{
    int p = 0;
    for (auto v : s.samples)
        p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

// Rises through zero per second, over the whole sound: its mean pitch.
double meanPitch(const engine::Sound& s)
{
    int rises = 0;
    for (std::size_t i = 1; i < s.samples.size(); ++i)
        if (s.samples[i - 1] < 0 && s.samples[i] >= 0)
            ++rises;
    return rises * static_cast<double>(s.sampleRate) / s.samples.size();
}

TEST(AnswerSounds, AreBriefSoftAndTheRightOneIsHigher)
{
    const app::AnswerSounds sounds;
    for (const engine::Sound* s : { &sounds.right(), &sounds.wrong() }) {
        EXPECT_EQ(s->sampleRate, 22050);
        EXPECT_GT(s->duration(), 150);
        EXPECT_LT(s->duration(), 600);
        // Well under full scale, and not inaudible either.
        EXPECT_LT(peak(*s), 32767 / 2);
        EXPECT_GT(peak(*s), 32767 / 10);
    }
    EXPECT_GT(meanPitch(sounds.right()), 600);
    EXPECT_LT(meanPitch(sounds.wrong()), 320);
    const app::AnswerSounds forWeb(44100);
    EXPECT_EQ(forWeb.right().sampleRate, 44100);
    EXPECT_EQ(forWeb.right().duration(), sounds.right().duration());
}

} // namespace
