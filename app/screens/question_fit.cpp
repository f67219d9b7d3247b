// Styles of the question's texts and the check of what would need shrinking.
#include "app/screens/question_fit.h"

#include <algorithm>

namespace app {

namespace {

const char* const kChoiceFields[4] = { "choicea", "choiceb", "choicec", "choiced" };
const char* const kChoiceLetters[4] = { "A:", "B:", "C:", "D:" };

} // namespace

engine::TextStyle questionStyle(const std::string& font)
{
    engine::TextStyle style;
    style.font = font;
    style.size = kQuestionTextSize;
    style.color = engine::Color::rgb(0, 0, 0);
    style.box = kQuestionBox;
    style.minSize = kSmallestTextSize;
    return style;
}

engine::TextStyle choiceStyle(const std::string& font, double size)
{
    engine::TextStyle style;
    style.font = font;
    style.size = size;
    style.color = engine::Color::rgb(0, 0, 0);
    style.box = kChoiceBox;
    style.minSize = kSmallestTextSize;
    return style;
}

engine::TextStyle choicesStyleFor(const engine::TextShaper& shaper, const std::array<std::string, 4>& choices,
                                  const std::string& font, double size)
{
    engine::TextStyle style = choiceStyle(font, size);
    double common = size;
    for (const std::string& choice : choices)
        common = std::min(common, shaper.fit(choice, style).size);
    style.size = common;
    return style;
}

bool linesReach(const engine::TextLayout& layout, engine::Point centre, const engine::Bounds& area)
{
    const double ppu = layout.pixelsPerUnit;
    const double lineHeight = layout.lineSkip / ppu;
    const double top = centre.y - layout.height / ppu / 2;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const double width = layout.lines[i].width / ppu;
        const engine::Bounds line { centre.x - width / 2, top + static_cast<double>(i) * lineHeight, width, lineHeight };
        if (line.x < area.x + area.width && area.x < line.x + line.width && line.y < area.y + area.height
            && area.y < line.y + line.height)
            return true;
    }
    return false;
}

engine::TextStyle questionStyleFor(const engine::TextShaper& shaper, const std::string& text, const std::string& font)
{
    const engine::TextStyle style = questionStyle(font);
    const engine::Bounds speaker { kSpeakerOffset.x - kSpeakerSize / 2, kSpeakerOffset.y - kSpeakerSize / 2,
                                   kSpeakerSize, kSpeakerSize };
    const engine::FittedLayout inBox = shaper.fit(text, style);
    if (!linesReach(inBox.layout, { 0, 0 }, speaker))
        return style;
    for (double size = inBox.size - engine::kFitStep; size >= style.minSize; size -= engine::kFitStep) {
        engine::TextStyle smaller = style;
        smaller.size = size;
        if (!linesReach(shaper.fit(text, smaller).layout, { 0, 0 }, speaker))
            return smaller;
    }
    // Too long to clear the speaker at any size: wrapped narrower, so that no line reaches its column, as long
    // as the whole question still fits; a question that fits nowhere keeps the full width, where less is cut.
    engine::TextStyle narrow = style;
    narrow.box->width = 2 * (speaker.x - kSpeakerGap);
    if (shaper.fit(text, narrow).fits)
        return narrow;
    return style;
}

std::vector<Overflow> overflowsOf(const engine::TextShaper& shaper, const QuestionRecord& record,
                                  const std::string& font, double choiceSize)
{
    std::vector<Overflow> found;
    // The texts as the quiz shows them.
    const std::string question(record.question());
    const engine::FittedLayout asked = shaper.fit(question, questionStyleFor(shaper, question, font));
    if (asked.size < kQuestionTextSize || !asked.fits)
        found.push_back({ "question_en", question, asked.size, asked.fits });
    // A choice too long for its box at its own size is named, at the size all four are drawn at.
    std::array<std::string, 4> choices;
    for (std::size_t c = 0; c < 4; ++c)
        choices[c] = kChoiceLetters[c] + std::string(record.choice(c));
    const engine::TextStyle drawn = choicesStyleFor(shaper, choices, font, choiceSize);
    for (std::size_t c = 0; c < 4; ++c) {
        const engine::FittedLayout alone = shaper.fit(choices[c], choiceStyle(font, choiceSize));
        if (alone.size < choiceSize || !alone.fits)
            found.push_back({ kChoiceFields[c], choices[c], drawn.size, alone.fits });
    }
    return found;
}

} // namespace app
