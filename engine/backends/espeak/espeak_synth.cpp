// espeak-ng in its synchronous mode: each synthesis hands its samples to a callback until it is done.
#include "engine/backends/espeak/espeak_synth.h"

#include <espeak-ng/speak_lib.h>

namespace engine {

namespace {

// What one synthesis hands to its callback: the chunk receiver and the text, to turn espeak's character
// positions into bytes.
struct Synthesis {
    const SpeechSynth::OnChunk* onChunk;
    const std::string* text;
    int rate;
    std::vector<SpokenWord> words;
};

// The byte where character `n` (from 0) of UTF-8 `text` begins; the end for one past it.
std::size_t byteOfCharacter(const std::string& text, std::size_t n)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (seen == n)
            return i;
        ++seen;
    }
    return text.size();
}

int collect(short* samples, int count, espeak_EVENT* events)
{
    // The pointer given to espeak_Synth rides on every event: the synthesis under way.
    auto* s = events ? static_cast<Synthesis*>(events->user_data) : nullptr;
    if (!s)
        return 0;
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e)
        if (e->type == espeakEVENT_WORD && e->text_position > 0)
            s->words.push_back({ static_cast<std::size_t>(e->audio_position) * static_cast<std::size_t>(s->rate) / 1000,
                                 byteOfCharacter(*s->text, static_cast<std::size_t>(e->text_position - 1)) });
    if ((samples && count > 0) || !s->words.empty()) {
        (*s->onChunk)(samples, samples ? static_cast<std::size_t>(count) : 0, s->words);
        s->words.clear();
    }
    return 0;
}

// espeak-ng's sample rate once it is set up, 0 when it could not be.
int setUpOnce()
{
    static const int rate = [] {
        // Without DONT_EXIT, espeak-ng ends the whole process when its data is missing.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, EspeakSynth::kChunkMs, nullptr,
                                        espeakINITIALIZE_DONT_EXIT);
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

void EspeakSynth::stream(const std::string& text, const OnChunk& onChunk)
{
    if (!hasVoice() || text.empty() || !selectVoice(m_voice))
        return;
    Synthesis s { &onChunk, &text, m_sampleRate, {} };
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &s);
    espeak_Synchronize();
}

} // namespace engine
