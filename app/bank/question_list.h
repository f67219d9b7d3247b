// A decoded question list in compact form: the texts a quiz shows, for every record, in one block of
// memory, shared read-only by the download, `myApp` and every quiz that plays it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The fields a record keeps, in the order of their texts in the list's block.
enum class QuestionField : std::uint8_t { Question, Answer, ChoiceA, ChoiceB, ChoiceC, ChoiceD, Say };

inline constexpr std::size_t kQuestionFieldCount = 7;
// The names in the file, by QuestionField.
inline constexpr std::array<const char*, kQuestionFieldCount> kQuestionFieldNames = {
    "question_en", "answer", "choicea", "choiceb", "choicec", "choiced", "question_say"
};

class QuestionList;

// One record of a list, as the quiz reads it. Valid as long as its list is.
class QuestionRecord {
public:
    std::string_view question() const { return text(QuestionField::Question); }
    std::string_view answer() const { return text(QuestionField::Answer); }
    // Choice 0 (A) to 3 (D), numbers already in their shown form.
    std::string_view choice(std::size_t c) const
    {
        return text(static_cast<QuestionField>(static_cast<std::size_t>(QuestionField::ChoiceA) + c));
    }
    // The record's own speech form of the question, when it has one.
    std::optional<std::string_view> say() const;
    std::string_view text(QuestionField field) const;

private:
    friend class QuestionList;
    QuestionRecord(const QuestionList& list, std::size_t index) : m_list(&list), m_index(index) {}
    const QuestionList* m_list;
    std::size_t m_index;
};

class QuestionList {
public:
    // A field's text is at most this many bytes; the record rules keep texts far shorter.
    static constexpr std::size_t kMaxFieldBytes = 0xFFFF;

    struct Texts {
        std::string_view question;
        std::string_view answer;
        std::array<std::string_view, 4> choices;
        std::optional<std::string_view> say;
    };

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    QuestionRecord operator[](std::size_t i) const { return QuestionRecord(*this, i); }

    // Adds a record at the end; a text longer than kMaxFieldBytes is cut there.
    void append(const Texts& texts);
    // Room for about this many bytes of text, so that a large list grows its block once.
    void reserveText(std::size_t bytes) { m_text.reserve(bytes); }

    // The same records with the same texts in the same order.
    bool operator==(const QuestionList& other) const;
    bool operator!=(const QuestionList& other) const { return !(*this == other); }

private:
    friend class QuestionRecord;
    struct Entry {
        std::size_t offset;  // Of its first text in m_text; the others follow in field order.
        std::array<std::uint16_t, kQuestionFieldCount> length;
        bool hasSay;
    };

    std::string m_text;
    std::vector<Entry> m_records;
};

} // namespace app
