// Styles of the question's texts and the check of what would need shrinking.
#include "app/screens/question_fit.h"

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

std::vector<Overflow> overflowsOf(const engine::TextShaper& shaper, const QuestionRecord& record,
                                  const std::string& font, double choiceSize)
{
    std::vector<Overflow> found;
    auto check = [&](const char* field, const std::string& text, const engine::TextStyle& style) {
        const engine::FittedLayout fitted = shaper.fit(text, style);
        if (fitted.size < style.size || !fitted.fits)
            found.push_back({ field, text, fitted.size, fitted.fits });
    };
    // The texts as the quiz shows them.
    check("question_en", std::string(record.question()), questionStyle(font));
    for (std::size_t c = 0; c < 4; ++c)
        check(kChoiceFields[c], kChoiceLetters[c] + std::string(record.choice(c)), choiceStyle(font, choiceSize));
    return found;
}

} // namespace app
