// Decoding and checking question files.
#include "app/bank/question_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

std::string typeName(const nlohmann::json& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "not a JSON value";
    }
}

// The position of the byte at `offset`: line from 1, column from 1 in UTF-8 characters.
void positionOf(const std::string& text, std::size_t offset, std::size_t& line, std::size_t& column)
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
    column = 1;
    for (std::size_t i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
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

// Builds the decoded value from the parser's events, as the library's own builder does, but stops at
// the first error or at a value nested too deep, and keeps where the error was. It never throws.
// Its member names are the ones the library's event interface asks for.
class DomBuilder {
public:
    using json = nlohmann::json;

    DomBuilder(json& root, int maxDepth) : m_root(root), m_maxDepth(static_cast<std::size_t>(maxDepth)) {}

    bool failed() const { return m_failed; }
    bool tooDeep() const { return m_tooDeep; }
    std::size_t errorByte() const { return m_errorByte; }
    const std::string& errorMessage() const { return m_errorMessage; }

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(json::number_integer_t v) { return add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return add(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return add(v); }
    bool string(json::string_t& v) { return add(std::move(v)); }
    bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool key(json::string_t& k)
    {
        m_slot = &(*m_open.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e)
    {
        m_failed = true;
        m_errorByte = position;
        m_errorMessage = syntaxMessage(e.what());
        return false;
    }

private:
    template <typename Value>
    bool add(Value&& v)
    {
        place(json(std::forward<Value>(v)));
        return true;
    }

    json* place(json&& v)
    {
        if (m_open.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        json& top = *m_open.back();
        if (top.is_array()) {
            auto& elements = top.get_ref<json::array_t&>();
            elements.push_back(std::move(v));
            return &elements.back();
        }
        *m_slot = std::move(v);
        return m_slot;
    }

    bool open(json::value_t type)
    {
        if (m_open.size() + 1 > m_maxDepth) {
            m_failed = true;
            m_tooDeep = true;
            return false;
        }
        m_open.push_back(place(json(type)));
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    json& m_root;
    std::size_t m_maxDepth;
    std::vector<json*> m_open;
    json* m_slot { nullptr };
    bool m_failed { false };
    bool m_tooDeep { false };
    std::size_t m_errorByte { 0 };
    std::string m_errorMessage;
};

std::string quote(const std::string& s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class Collector {
public:
    explicit Collector(std::size_t limit) : m_limit(limit) {}
    bool full() const { return m_problems.size() >= m_limit; }
    void add(std::size_t record, std::string field, std::string message)
    {
        if (full())
            return;
        FormatProblem p;
        p.record = record;
        p.field = std::move(field);
        p.message = std::move(message);
        m_problems.push_back(std::move(p));
    }
    std::vector<FormatProblem> take() { return std::move(m_problems); }

private:
    std::size_t m_limit;
    std::vector<FormatProblem> m_problems;
};

void checkRecord(const nlohmann::json& record, std::size_t number, QuestionRules rules, Collector& out)
{
    if (!record.is_object()) {
        out.add(number, "", "is " + typeName(record) + ", not an object");
        return;
    }
    for (const char* field : QuestionFormat::kFields) {
        if (!record.contains(field))
            out.add(number, field, "is missing");
    }
    if (record.contains("question_en") && !record["question_en"].is_string())
        out.add(number, "question_en", "is " + typeName(record["question_en"]) + ", not a string");
    if (record.contains("answer")) {
        const auto& answer = record["answer"];
        if (!answer.is_string()) {
            out.add(number, "answer", "is " + typeName(answer) + ", not a string");
        } else {
            const auto& letter = answer.get_ref<const std::string&>();
            if (letter != "A" && letter != "B" && letter != "C" && letter != "D")
                out.add(number, "answer", quote(letter) + " is not one of \"A\" to \"D\"");
        }
    }
    for (const char* field : QuestionFormat::kChoiceFields) {
        if (record.contains(field) && !QuestionFormat::choiceText(record[field]))
            out.add(number, field, "is " + typeName(record[field]) + ", not a string or a number");
    }
    if (rules != QuestionRules::Authoring)
        return;
    const auto& choices = QuestionFormat::kChoiceFields;
    for (std::size_t b = 1; b < choices.size(); ++b) {
        const auto second = record.contains(choices[b]) ? QuestionFormat::choiceText(record[choices[b]]) : std::nullopt;
        if (!second)
            continue;
        for (std::size_t a = 0; a < b; ++a) {
            const auto first = record.contains(choices[a]) ? QuestionFormat::choiceText(record[choices[a]]) : std::nullopt;
            if (first == second) {
                out.add(number, choices[b], "repeats " + std::string(choices[a]) + " (" + quote(*second) + ")");
                break;
            }
        }
    }
}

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

DecodedText QuestionFormat::decode(const std::string& text)
{
    DecodedText out;
    DomBuilder builder(out.value, kMaxDepth);
    const bool ok = nlohmann::json::sax_parse(text, &builder);
    if (ok && !builder.failed())
        return out;
    FormatProblem p;
    if (builder.tooDeep()) {
        p.message = "values are nested more than " + std::to_string(kMaxDepth) + " levels deep";
    } else {
        positionOf(text, builder.errorByte() > 0 ? builder.errorByte() - 1 : 0, p.line, p.column);
        p.message = "invalid JSON: " + builder.errorMessage();
    }
    out.value = nlohmann::json(nlohmann::json::value_t::discarded);
    out.problem = std::move(p);
    return out;
}

std::vector<FormatProblem> QuestionFormat::check(const nlohmann::json& list, QuestionRules rules, std::size_t limit)
{
    Collector out(limit);
    if (!list.is_array()) {
        out.add(0, "", "the list is " + typeName(list) + ", not a JSON array");
        return out.take();
    }
    if (list.empty()) {
        out.add(0, "", "the list is empty");
        return out.take();
    }
    for (std::size_t i = 0; i < list.size() && !out.full(); ++i)
        checkRecord(list[i], i + 1, rules, out);
    return out.take();
}

std::optional<std::string> QuestionFormat::choiceText(const nlohmann::json& choice)
{
    if (choice.is_string())
        return choice.get<std::string>();
    if (choice.is_number_integer())
        return choice.dump();
    if (choice.is_number_float()) {
        // Shortest plain form that reads back the same: 0.5, not 5e-01 or 0.50000. A number too small for
        // 17 decimals (1e-20) takes the shortest exponent form that reads back instead of becoming 0;
        // 17 significant digits always do.
        const double v = choice.get<double>();
        char buffer[400];
        bool same = false;
        for (int precision = 1; precision <= 17 && !same; ++precision) {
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
    return std::nullopt;
}

} // namespace app
