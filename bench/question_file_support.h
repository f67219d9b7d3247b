// What the benchmarks of large question files share: a network that never answers, so that they measure
// the file and not the network, and question files of the kind a bank holds, at any size.
#pragma once

#include "engine/net/http_client.h"

#include <cstddef>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace bench {

class SilentHttpClient final : public engine::HttpClient {
public:
    using HttpClient::HttpClient;

protected:
    void start(const std::string&, std::function<void(engine::HttpResponse)>) override {}
};

// Writes `records` records, or as many as keep the file within `maxBytes`: sums in words and numbers, some
// choices texts, some fractions, and every tenth record with a field the quiz does not read. Returns how
// many it wrote.
inline std::size_t writeQuestionFile(const std::string& path, std::size_t records,
                                     std::size_t maxBytes = std::numeric_limits<std::size_t>::max())
{
    const char* letters[] = { "A", "B", "C", "D" };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string close = "\n]\n";
    out << "[\n";
    std::size_t bytes = 2 + close.size();
    std::size_t i = 0;
    for (; i < records; ++i) {
        const std::size_t a = i % 50, b = (i / 50) % 50, sum = a + b;
        std::ostringstream record;
        record << (i ? ",\n" : "") << R"({"question_en":"What is )" << a << " + " << b << R"(?","answer":")"
               << letters[i % 4] << R"(","choicea":)" << sum << R"(,"choiceb":)" << sum + 1 << R"(,"choicec":")"
               << sum + 2 << R"(","choiced":)" << sum << ".5";
        if (i % 10 == 0)
            record << R"(,"level":{"grade":1,"tags":["sum"]})";
        record << "}";
        const std::string text = record.str();
        if (bytes + text.size() > maxBytes)
            break;
        out << text;
        bytes += text.size();
    }
    out << close;
    return i;
}

} // namespace bench
