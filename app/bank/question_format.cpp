// Decoding and checking question files in one pass over the text, with nlohmann::json's event parser:
// no tree is built, and nothing but the shown texts of the records is kept.
#include "app/bank/question_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

using json = nlohmann::json;

// What a field of the record being read holds.
enum class Kind : std::uint8_t { Missing, String, Number, Boolean, Null, Array, Object, TooLong };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::String: return "a string";
    case Kind::Number: return "a number";
    case Kind::Boolean: return "a boolean";
    case Kind::Null: return "null";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
    default: return "not a JSON value";
    }
}

std::size_t charLimit(QuestionField f)
{
    return f == QuestionField::Question || f == QuestionField::Say ? QuestionFormat::kMaxQuestionChars
                                                                   : QuestionFormat::kMaxChoiceChars;
}

int fieldIndex(std::string_view key)
{
    for (std::size_t f = 0; f < kQuestionFieldCount; ++f) {
        if (key == kQuestionFieldNames[f])
            return static_cast<int>(f);
    }
    return -1;
}

// The position of the byte at `offset`: line from 1, column from 1 in UTF-8 characters.
void positionOf(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column)
{
    offset = std::min(offset, text.size());
    line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = 1 + QuestionFormat::characters(text.substr(lineStart, offset - lineStart));
}

// The parser's own words without its prefix and its position, and without the raw text it last read,
// which may be long or not even UTF-8.
std::string syntaxMessage(const std::string& what)
{
    std::string m = what;
    if (m.rfind("[json.exception.", 0) == 0 && m.find("] ") != std::string::npos)
        m = m.substr(m.find("] ") + 2);
    if (m.rfind("parse error", 0) == 0) {
        const auto column = m.find("column ");
        const auto colon = column == std::string::npos ? std::string::npos : m.find(": ", column);
        if (colon != std::string::npos)
            m = m.substr(colon + 2);
    }
    const auto lastRead = m.find("; last read: '");
    if (lastRead != std::string::npos) {
        const auto expected = m.rfind("'; expected");
        m = m.substr(0, lastRead) + (expected != std::string::npos && expected > lastRead ? m.substr(expected + 1) : "");
    }
    constexpr std::size_t kMaxMessage = 160;
    if (m.size() > kMaxMessage)
        m = m.substr(0, kMaxMessage) + "...";
    return m;
}

std::string quote(const std::string& s)
{
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Receives the parser's events. Depth counts the containers open around the event: the list is at 0,
// its records at 1 and their fields at 2; what lies deeper is only counted. It never throws, and stops
// at the first syntax error or at a value nested too deep. Its member names are the ones the library's
// event interface asks for.
class ListReader {
public:
    ListReader(QuestionRules rules, std::size_t limit, std::size_t textBytes)
        : m_rules(rules), m_limit(limit), m_list(std::make_shared<QuestionList>())
    {
        // Untouched room costs no memory; a list of records never holds more text than its file.
        m_list->reserveText(textBytes);
    }

    bool null() { return value(Kind::Null, {}); }
    bool boolean(bool v) { return value(Kind::Boolean, v ? "true" : "false"); }
    // Only a record's own fields need a number's text.
    bool number_integer(json::number_integer_t v) { return value(Kind::Number, atField() ? std::to_string(v) : ""); }
    bool number_unsigned(json::number_unsigned_t v) { return value(Kind::Number, atField() ? std::to_string(v) : ""); }
    bool number_float(json::number_float_t v, const json::string_t&)
    {
        return value(Kind::Number, atField() ? QuestionFormat::numberText(v) : "");
    }
    bool string(json::string_t& v) { return value(Kind::String, v); }
    bool binary(json::binary_t&) { return value(Kind::Object, {}); }
    bool start_object(std::size_t) { return open(Kind::Object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Kind::Array); }
    bool end_array() { return close(); }
    bool key(json::string_t& k)
    {
        if (m_depth == 2 && m_inRecord)
            m_field = fieldIndex(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e)
    {
        m_syntaxError = true;
        m_errorByte = position;
        m_errorMessage = syntaxMessage(e.what());
        return false;
    }

    bool tooDeep() const { return m_tooDeep; }
    bool syntaxError() const { return m_syntaxError; }
    std::size_t errorByte() const { return m_errorByte; }
    const std::string& errorMessage() const { return m_errorMessage; }
    bool failed() const { return m_failed; }
    bool rootIsList() const { return m_rootIsList; }
    std::vector<FormatProblem> takeProblems() { return std::move(m_problems); }
    std::shared_ptr<QuestionList> takeList() { return std::move(m_list); }

private:
    bool atField() const { return m_depth == 2 && m_inRecord && m_field >= 0; }

    // A scalar, or a container about to open, at the current depth.
    bool value(Kind kind, std::string_view text)
    {
        if (m_depth == 0) {
            if (kind != Kind::Array)
                problem(0, "", std::string("the list is ") + kindName(kind) + ", not a JSON array");
            else
                m_rootIsList = true;
        } else if (m_depth == 1 && m_rootIsList) {
            ++m_records;
            if (kind == Kind::Object)
                startRecord();
            else
                problem(m_records, "", std::string("is ") + kindName(kind) + ", not an object");
        } else if (atField()) {
            setField(static_cast<std::size_t>(m_field), kind, text);
            m_field = -1;
        }
        return true;
    }

    bool open(Kind kind)
    {
        value(kind, {});
        if (++m_depth > static_cast<std::size_t>(QuestionFormat::kMaxDepth)) {
            m_tooDeep = true;
            return false;
        }
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_depth == 1 && m_inRecord)
            endRecord();
        else if (m_depth == 0 && m_rootIsList && m_records == 0)
            problem(0, "", "the list is empty");
        return true;
    }

    void startRecord()
    {
        m_inRecord = true;
        m_field = -1;
        m_kinds.fill(Kind::Missing);
    }

    void setField(std::size_t f, Kind kind, std::string_view text)
    {
        // A number's shown text is bounded by its form, but it is held to the same limit all the same.
        if (kind == Kind::String || kind == Kind::Number) {
            const std::size_t chars = QuestionFormat::characters(text);
            if (chars > charLimit(static_cast<QuestionField>(f))) {
                m_kinds[f] = Kind::TooLong;
                m_chars[f] = chars;
                return;
            }
        }
        m_kinds[f] = kind;
        m_texts[f].assign(text.data(), text.size());
    }

    void endRecord()
    {
        m_inRecord = false;
        const std::size_t n = m_records;
        const bool strict = m_rules != QuestionRules::Quiz;
        if (strict) {
            for (std::size_t f = 0; f < QuestionFormat::kFields.size(); ++f) {
                if (m_kinds[f] == Kind::Missing)
                    problem(n, kQuestionFieldNames[f], "is missing");
            }
        }
        for (std::size_t f = 0; f < kQuestionFieldCount; ++f) {
            const Kind k = m_kinds[f];
            const auto field = static_cast<QuestionField>(f);
            if (k == Kind::TooLong) {
                problem(n, kQuestionFieldNames[f], "is " + std::to_string(m_chars[f]) + " characters long, more than "
                                                       + std::to_string(charLimit(field)));
                continue;
            }
            if (!strict || k == Kind::Missing)
                continue;
            const std::string is = std::string("is ") + kindName(k);
            if (field == QuestionField::Question || field == QuestionField::Say) {
                if (k != Kind::String)
                    problem(n, kQuestionFieldNames[f], is + ", not a string");
            } else if (field == QuestionField::Answer) {
                if (k != Kind::String)
                    problem(n, kQuestionFieldNames[f], is + ", not a string");
                else if (m_texts[f] != "A" && m_texts[f] != "B" && m_texts[f] != "C" && m_texts[f] != "D")
                    problem(n, kQuestionFieldNames[f], quote(m_texts[f]) + " is not one of \"A\" to \"D\"");
            } else if (k != Kind::String && k != Kind::Number) {
                problem(n, kQuestionFieldNames[f], is + ", not a string or a number");
            }
        }
        if (m_rules == QuestionRules::Authoring)
            checkRepeats(n);
        // A list with a problem is refused whole: nothing more of it is kept.
        if (m_failed)
            return;
        QuestionList::Texts texts;
        const auto shown = [&](QuestionField f) {
            const Kind k = m_kinds[static_cast<std::size_t>(f)];
            return k == Kind::Missing || k == Kind::Array || k == Kind::Object
                       ? std::string_view()
                       : std::string_view(m_texts[static_cast<std::size_t>(f)]);
        };
        texts.question = shown(QuestionField::Question);
        texts.answer = shown(QuestionField::Answer);
        for (std::size_t c = 0; c < 4; ++c)
            texts.choices[c] = shown(static_cast<QuestionField>(static_cast<std::size_t>(QuestionField::ChoiceA) + c));
        if (m_kinds[static_cast<std::size_t>(QuestionField::Say)] == Kind::String)
            texts.say = shown(QuestionField::Say);
        m_list->append(texts);
    }

    bool hasChoiceText(std::size_t f) const { return m_kinds[f] == Kind::String || m_kinds[f] == Kind::Number; }

    void checkRepeats(std::size_t n)
    {
        const std::size_t first = static_cast<std::size_t>(QuestionField::ChoiceA);
        for (std::size_t b = first + 1; b < first + 4; ++b) {
            if (!hasChoiceText(b))
                continue;
            for (std::size_t a = first; a < b; ++a) {
                if (hasChoiceText(a) && m_texts[a] == m_texts[b]) {
                    problem(n, kQuestionFieldNames[b],
                            "repeats " + std::string(kQuestionFieldNames[a]) + " (" + quote(m_texts[b]) + ")");
                    break;
                }
            }
        }
    }

    void problem(std::size_t record, std::string field, std::string message)
    {
        m_failed = true;
        if (m_problems.size() >= m_limit)
            return;
        FormatProblem p;
        p.record = record;
        p.field = std::move(field);
        p.message = std::move(message);
        m_problems.push_back(std::move(p));
    }

    QuestionRules m_rules;
    std::size_t m_limit;
    std::shared_ptr<QuestionList> m_list;
    std::vector<FormatProblem> m_problems;
    bool m_failed { false };

    std::size_t m_depth { 0 };
    bool m_rootIsList { false };
    std::size_t m_records { 0 };
    bool m_inRecord { false };
    int m_field { -1 };
    std::array<Kind, kQuestionFieldCount> m_kinds {};
    std::array<std::size_t, kQuestionFieldCount> m_chars {};
    std::array<std::string, kQuestionFieldCount> m_texts;

    bool m_tooDeep { false };
    bool m_syntaxError { false };
    std::size_t m_errorByte { 0 };
    std::string m_errorMessage;
};

} // namespace

std::string FormatProblem::describe() const
{
    if (line > 0)
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
    if (record > 0 && !field.empty())
        return "record " + std::to_string(record) + ", field " + field + ": " + message;
    if (record > 0)
        return "record " + std::to_string(record) + ": " + message;
    return message;
}

DecodedList QuestionFormat::decode(std::string_view text, QuestionRules rules, std::size_t limit)
{
    DecodedList out;
    ListReader reader(rules, limit, text.size());
    const bool ok = json::sax_parse(text.begin(), text.end(), &reader);
    FormatProblem p;
    if (reader.tooDeep()) {
        p.message = "values are nested more than " + std::to_string(kMaxDepth) + " levels deep";
    } else if (!ok || reader.syntaxError()) {
        positionOf(text, reader.errorByte() > 0 ? reader.errorByte() - 1 : 0, p.line, p.column);
        p.message = "invalid JSON: " + reader.errorMessage();
    } else if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        // The parser takes a NUL byte for the end of the text; whatever follows the value is refused here.
        positionOf(text, nul, p.line, p.column);
        p.message = "invalid JSON: a NUL byte after the value; expected end of input";
    } else {
        out.problems = reader.takeProblems();
        out.isList = reader.rootIsList();
        if (!reader.failed())
            out.list = reader.takeList();
        return out;
    }
    out.problems.push_back(std::move(p));
    return out;
}

std::size_t QuestionFormat::characters(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string QuestionFormat::numberText(double v)
{
    // Shortest plain form that reads back the same: 0.5, not 5e-01 or 0.50000. A number too small for
    // 17 decimals (1e-20) takes the shortest exponent form that reads back instead of becoming 0;
    // 17 significant digits always do.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        char whole[32];
        std::snprintf(whole, sizeof whole, "%.0f", v == 0 ? 0.0 : v);
        return whole;
    }
    char buffer[400];
    bool same = false;
    // From 1e21 on, plain decimal would spell out digits the number does not hold (1e300 as 301 of them):
    // the exponent form is both shorter and exact, as JavaScript writes it.
    const bool huge = !(std::fabs(v) < 1e21);
    for (int precision = 1; precision <= 17 && !same && !huge; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, v);
        same = std::strtod(buffer, nullptr) == v;
    }
    for (int precision = 1; precision <= 17 && !same; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        same = std::strtod(buffer, nullptr) == v;
    }
    std::string s = buffer;
    if (s.find('e') != std::string::npos)
        return s;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

std::optional<std::string> QuestionFormat::choiceText(const nlohmann::json& choice)
{
    if (choice.is_string())
        return choice.get<std::string>();
    if (choice.is_number_integer())
        return choice.dump();
    if (choice.is_number_float())
        return numberText(choice.get<double>());
    return std::nullopt;
}

} // namespace app
