// The feedback's sentences, with the choice in the words the speaker reads it in.
#include "app/audio/feedback_speech.h"

#include "app/audio/speech_form.h"

namespace app {

// The turn only counts up and the modulo picks the praise, so the fifth call gives the first
// again.
std::string FeedbackSpeech::nextPraise()
{
    const std::string praise = kPraises[m_turn % kPraises.size()];
    ++m_turn;
    return praise;
}

std::string FeedbackSpeech::rightAnswer(const std::string& answer, const std::string& choice)
{
    if (answer.empty())
        return "";
    const bool letter = answer.size() == 1 && answer[0] >= 'A' && answer[0] <= 'D';
    // The choice goes through the same speech rules as the question, so "9" is said "nine". With
    // no choice words, even a letter gets the short form, "The answer is C."
    std::string said = SpeechForm::say(choice);
    if (!letter || said.empty())
        return "The answer is " + answer + ".";
    const char last = said.back();
    if (last != '.' && last != '?' && last != '!')
        said += ".";
    return "The answer is " + answer + ": " + said;
}

std::string FeedbackSpeech::score(int right, int questionCount)
{
    return "You got " + std::to_string(right) + " right out of " + std::to_string(questionCount) + ".";
}

} // namespace app
