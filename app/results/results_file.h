// results.json in the documents directory: the latest quizzes, oldest first, for the progress screen. It stays
// on the device. A file that cannot be read is kept aside under a name of its own, never overwritten.
#pragma once

#include "app/results/quiz_result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Console;
class Storage;
}

namespace app {

class ResultsFile {
public:
    static constexpr const char* kFileName = "results.json";
    // An older result goes when a newer one would pass this.
    static constexpr std::size_t kMaxResults = 1000;
    // Far above what 1,000 quizzes of long questions take, so that a real file is never refused for its size.
    static constexpr std::size_t kMaxBytes = 64 * 1024 * 1024;

    // `epochSeconds` names a broken file's kept copy.
    ResultsFile(const engine::Storage& storage, engine::Console& console, std::function<std::int64_t()> epochSeconds);

    // The kept results, oldest first; none when there is no file yet or it was broken (then kept aside).
    std::vector<QuizResult> load() const;
    // Adds one result at the end, dropping the oldest past kMaxResults, and writes the file anew. False when
    // it could not be written; the file then holds what it held before.
    bool append(const QuizResult& result) const;

    static std::string encode(const std::vector<QuizResult>& results);
    // Nothing when the text is not a list of results.
    static std::optional<std::vector<QuizResult>> decode(const std::string& text);

private:
    // Broken: a file that cannot be read and is still in its place; one kept aside reads as a new, empty file.
    enum class Read { Missing, Read, Broken };
    Read read(std::vector<QuizResult>& out) const;
    // Copies a broken file's bytes to results.broken-<seconds>.json; false when that failed.
    bool keepAside(const std::string& bytes) const;

    const engine::Storage& m_storage;
    engine::Console& m_console;
    std::function<std::int64_t()> m_epochSeconds;
};

} // namespace app
