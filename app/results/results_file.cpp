// Reading and writing results.json with nlohmann's parser, strictly: a file of any other shape is broken.
#include "app/results/results_file.h"

#include "engine/core/console.h"
#include "engine/storage/storage.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

using nlohmann::json;

// A results file nests three levels deep; anything deeper is not one, and is refused while it is parsed.
constexpr int kMaxDepth = 8;

json encodeResult(const QuizResult& r)
{
    json missed = json::array();
    for (const MissedQuestion& m : r.missed)
        missed.push_back({ { "question", m.question }, { "answer", m.answer }, { "answer_text", m.answerText },
                           { "chosen", m.chosen } });
    return { { "mode", r.mode },   { "started", r.started }, { "seconds", r.seconds }, { "right", r.right },
             { "wrong", r.wrong }, { "shown", r.shown },     { "missed", std::move(missed) } };
}

template <typename T>
bool take(const json& object, const char* key, T& out)
{
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string())
            return false;
    } else {
        if (!it->is_number_integer())
            return false;
    }
    out = it->get<T>();
    return true;
}

std::optional<QuizResult> decodeResult(const json& j)
{
    QuizResult r;
    if (!j.is_object() || !take(j, "mode", r.mode) || !take(j, "started", r.started) || !take(j, "seconds", r.seconds)
        || !take(j, "right", r.right) || !take(j, "wrong", r.wrong) || !take(j, "shown", r.shown))
        return std::nullopt;
    const auto missed = j.find("missed");
    if (missed == j.end() || !missed->is_array())
        return std::nullopt;
    for (const json& m : *missed) {
        MissedQuestion q;
        if (!m.is_object() || !take(m, "question", q.question) || !take(m, "answer", q.answer)
            || !take(m, "chosen", q.chosen))
            return std::nullopt;
        // Older writers may leave the choice's text out.
        take(m, "answer_text", q.answerText);
        r.missed.push_back(std::move(q));
    }
    return r;
}

} // namespace

ResultsFile::ResultsFile(const engine::Storage& storage, engine::Console& console,
                         std::function<std::int64_t()> epochSeconds)
    : m_storage(storage), m_console(console), m_epochSeconds(std::move(epochSeconds))
{
}

std::string ResultsFile::encode(const std::vector<QuizResult>& results)
{
    json list = json::array();
    for (const QuizResult& r : results)
        list.push_back(encodeResult(r));
    // A question's text came from a file and may hold bytes that are not UTF-8: they are replaced, not refused.
    return list.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<QuizResult>> ResultsFile::decode(const std::string& text)
{
    bool tooDeep = false;
    const json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    const json list = json::parse(text, limit, false);
    if (tooDeep || list.is_discarded() || !list.is_array())
        return std::nullopt;
    std::vector<QuizResult> results;
    results.reserve(list.size());
    for (const json& item : list) {
        auto r = decodeResult(item);
        if (!r)
            return std::nullopt;
        results.push_back(std::move(*r));
    }
    return results;
}

ResultsFile::Read ResultsFile::read(std::vector<QuizResult>& out) const
{
    out.clear();
    const auto bytes = m_storage.readFile(engine::Directory::Documents, kFileName, kMaxBytes);
    if (!bytes) {
        // A regular file that could not be read whole (over the bound) is broken too; anything else, a link
        // or a folder in its place included, is as good as no file: a write replaces it, never follows it.
        return m_storage.canOpen(engine::Directory::Documents, kFileName) ? Read::Broken : Read::Missing;
    }
    if (auto results = decode(*bytes)) {
        out = std::move(*results);
        return Read::Read;
    }
    // Kept aside, then started afresh, so that the next read does not keep it a second time; a broken file
    // that could not be kept aside stays as it is, and writing over it would lose it.
    if (!keepAside(*bytes))
        return Read::Broken;
    m_storage.replaceFile(engine::Directory::Documents, kFileName, encode({}));
    return Read::Read;
}

bool ResultsFile::keepAside(const std::string& bytes) const
{
    const std::string stem = "results.broken-" + std::to_string(m_epochSeconds ? m_epochSeconds() : 0);
    std::string name = stem + ".json";
    // Never over an earlier kept copy.
    for (int n = 2; m_storage.canOpen(engine::Directory::Documents, name) && n < 100; ++n)
        name = stem + "-" + std::to_string(n) + ".json";
    if (m_storage.canOpen(engine::Directory::Documents, name)
        || !m_storage.replaceFile(engine::Directory::Documents, name, bytes)) {
        m_console.diagnostic(std::string(kFileName) + " cannot be read and could not be kept aside: left as it is");
        return false;
    }
    m_console.diagnostic(std::string(kFileName) + " cannot be read: kept as " + name + ", starting a new one");
    return true;
}

std::vector<QuizResult> ResultsFile::load() const
{
    std::vector<QuizResult> results;
    read(results);
    return results;
}

bool ResultsFile::append(const QuizResult& result) const
{
    std::vector<QuizResult> results;
    if (read(results) == Read::Broken)
        return false;
    results.push_back(result);
    if (results.size() > kMaxResults)
        results.erase(results.begin(), results.end() - static_cast<std::ptrdiff_t>(kMaxResults));
    if (!m_storage.replaceFile(engine::Directory::Documents, kFileName, encode(results)))
        return false;
    // Where files are kept in memory until copied to the platform's storage (a browser), they go there now.
    m_storage.persistDocuments({});
    return true;
}

} // namespace app
