// espeak-ng in its synchronous mode: each synthesis hands its samples to a callback until it is done.
#include "engine/backends/espeak/espeak_synth.h"

#include <espeak-ng/speak_lib.h>

namespace engine {

namespace {

int collect(short* samples, int count, espeak_EVENT* events)
{
    // The pointer given to espeak_Synth rides on every event: the list to fill.
    if (samples && count > 0 && events && events->user_data) {
        auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
        out->insert(out->end(), samples, samples + count);
    }
    return 0;
}

// espeak-ng's sample rate once it is set up, 0 when it could not be.
int setUpOnce()
{
    static const int rate = [] {
        // Without DONT_EXIT, espeak-ng ends the whole process when its data is missing.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (r <= 0)
            return 0;
        espeak_SetSynthCallback(collect);
        espeak_SetParameter(espeakRATE, EspeakSynth::kWordsPerMinute, 0);
        return r;
    }();
    return rate;
}

// The voice that espeak-ng holds now, so that one synthesiser after another need not reload it.
std::string g_voice;

bool selectVoice(const std::string& voice)
{
    if (voice == g_voice)
        return true;
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK)
        return false;
    g_voice = voice;
    return true;
}

} // namespace

EspeakSynth::EspeakSynth(std::string voice) : m_voice(std::move(voice))
{
    const int rate = setUpOnce();
    if (rate == 0) {
        m_problem = "espeak-ng found no voice data";
        return;
    }
    if (!selectVoice(m_voice)) {
        m_problem = "espeak-ng has no voice '" + m_voice + "'";
        return;
    }
    m_sampleRate = rate;
}

std::vector<std::int16_t> EspeakSynth::synthesize(const std::string& text)
{
    std::vector<std::int16_t> out;
    if (!hasVoice() || text.empty() || !selectVoice(m_voice))
        return out;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &out);
    espeak_Synchronize();
    return out;
}

} // namespace engine
