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

std::string fieldText(const nlohmann::json& record, const char* field)
{
    if (!record.is_object())
        return {};
    const auto value = record.find(field);
    if (value == record.end() || value->is_null())
        return {};
    if (value->is_string())
        return value->get<std::string>();
    // Numbers print as the file wrote them: 3 as "3", 0.5 as "0.5".
    return value->dump();
}

std::vector<Overflow> overflowsOf(const engine::TextShaper& shaper, const nlohmann::json& record,
                                  const std::string& font, double choiceSize)
{
    std::vector<Overflow> found;
    auto check = [&](const char* field, const std::string& text, const engine::TextStyle& style) {
        const engine::FittedLayout fitted = shaper.fit(text, style);
        if (fitted.size < style.size || !fitted.fits)
            found.push_back({ field, text, fitted.size, fitted.fits });
    };
    check("question_en", fieldText(record, "question_en"), questionStyle(font));
    for (std::size_t c = 0; c < 4; ++c)
        check(kChoiceFields[c], kChoiceLetters[c] + fieldText(record, kChoiceFields[c]), choiceStyle(font, choiceSize));
    return found;
}

} // namespace app
