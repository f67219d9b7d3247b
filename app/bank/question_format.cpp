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
    const auto column = m.find("column ");
    if (column != std::string::npos) {
        const auto colon = m.find(": ", column);
        if (colon != std::string::npos)
            m = m.substr(colon + 2);
    }
    const auto lastRead = m.find("; last read: '");
    if (lastRead != std::string::npos) {
        const auto expected = m.rfind("'; expected");
        m = m.substr(0, lastRead) + (expected != std::string::npos && expected > lastRead ? m.substr(expected + 1) : "");
    }
    return m;
}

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
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t,
                                                                    nlohmann::json&) {
        if (depth > kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    try {
        out.value = nlohmann::json::parse(text, limitDepth);
    } catch (const nlohmann::json::parse_error& e) {
        FormatProblem p;
        positionOf(text, e.byte > 0 ? e.byte - 1 : 0, p.line, p.column);
        p.message = "invalid JSON: " + syntaxMessage(e.what());
        out.value = nlohmann::json(nlohmann::json::value_t::discarded);
        out.problem = std::move(p);
        return out;
    }
    if (tooDeep) {
        FormatProblem p;
        p.message = "values are nested more than " + std::to_string(kMaxDepth) + " levels deep";
        out.value = nlohmann::json(nlohmann::json::value_t::discarded);
        out.problem = std::move(p);
    }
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
        // Shortest plain form that reads back the same: 0.5, not 5e-01 or 0.50000.
        const double v = choice.get<double>();
        char buffer[400];
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buffer, sizeof buffer, "%.*f", precision, v);
            if (std::strtod(buffer, nullptr) == v)
                break;
        }
        std::string s = buffer;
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
