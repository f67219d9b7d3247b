// The compact list's block of texts and its record table.
#include "app/bank/question_list.h"

#include <algorithm>

namespace app {

// Packs the texts of a list's records end to end in one string and finds them again by adding up
// lengths. Appending writes a record's texts in field order and notes the start of the first and
// the length of each, so the order of the enum and of the append must agree. The views handed out
// point into that string, and a later append may move it.
std::string_view QuestionRecord::text(QuestionField field) const
{
    const auto& entry = m_list->m_records[m_index];
    std::size_t offset = entry.offset;
    const auto f = static_cast<std::size_t>(field);
    // With lengths 12, 1 and 2 before it in a record at offset 100, choice B starts at 115.
    for (std::size_t i = 0; i < f; ++i)
        offset += entry.length[i];
    return std::string_view(m_list->m_text).substr(offset, entry.length[f]);
}

std::optional<std::string_view> QuestionRecord::say() const
{
    if (!m_list->m_records[m_index].hasSay)
        return std::nullopt;
    return text(QuestionField::Say);
}

void QuestionList::append(const Texts& texts)
{
    const std::array<std::string_view, kQuestionFieldCount> fields = {
        texts.question,   texts.answer,     texts.choices[0], texts.choices[1],
        texts.choices[2], texts.choices[3], texts.say.value_or(std::string_view())
    };
    Entry entry {};
    entry.offset = m_text.size();
    entry.hasSay = texts.say.has_value();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        // The cut keeps each length within the entry's 16 bits.
        const std::string_view t = fields[f].substr(0, kMaxFieldBytes);
        entry.length[f] = static_cast<std::uint16_t>(t.size());
        m_text.append(t);
    }
    m_records.push_back(entry);
}

bool QuestionList::operator==(const QuestionList& other) const
{
    if (size() != other.size())
        return false;
    for (std::size_t i = 0; i < size(); ++i) {
        const QuestionRecord a = (*this)[i], b = other[i];
        for (std::size_t f = 0; f < kQuestionFieldCount; ++f) {
            if (a.text(static_cast<QuestionField>(f)) != b.text(static_cast<QuestionField>(f)))
                return false;
        }
        // An absent speech form and an empty one both have length 0; only the flag tells them
        // apart.
        if (a.say().has_value() != b.say().has_value())
            return false;
    }
    return true;
}

} // namespace app
