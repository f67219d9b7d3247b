// libFuzzer target: feeds arbitrary bodies to the question download's answer handling on a launched app,
// and stops on any body that is neither accepted whole nor refused without changing anything.
#include "app/bank/question_format.h"
#include "app/main.h"
#include "engine/device/device_profile.h"
#include "engine/host/harness.h"
#include "fuzz_launch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {


class Fixture {
public:
    Fixture()
    {
        m_documents = fuzzing::freshTempDir("numbrook-fuzz-");
        relaunch();
    }

    // A new launch now and then, so that the recorded console lines do not pile up.
    void relaunch()
    {
        m_harness.reset();
        engine::HarnessOptions options = fuzzing::quietLaunch(m_documents);
        m_harness = std::make_unique<engine::Harness>(app::definition(app::Settings()), options);
        m_runs = 0;
    }

    engine::Harness& harness()
    {
        // The console keeps only its latest lines; a count of them is only good well below that bound.
        if (++m_runs > 50000 || m_harness->console().lines().size() + 100 > engine::Console::kKeptLines)
            relaunch();
        return *m_harness;
    }

private:
    std::string m_documents;
    std::unique_ptr<engine::Harness> m_harness;
    int m_runs { 0 };
};

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "question download fuzzer: %s\n", why);
    std::abort();
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    engine::Harness& harness = fixture->harness();
    auto& main = *static_cast<app::Main*>(harness.app());
    const engine::Storage& storage = harness.runtime().storage();

    const std::shared_ptr<const app::QuestionList> listBefore = main.myApp().math_query_list;
    const auto fileBefore = storage.readFile(engine::Directory::Documents, app::QuestionStore::kFileName,
                                             app::QuestionFormat::kMaxFileBytes);
    const std::size_t linesBefore = harness.console().lines().size();

    engine::HttpResponse response;
    response.outcome = engine::HttpOutcome::Answered;
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    main.download().handle(response);

    const auto& lines = harness.console().lines();
    if (lines.size() != linesBefore + 1)
        fail("an answer must write exactly one console line");
    const std::string& line = lines.back();
    const std::shared_ptr<const app::QuestionList>& list = main.myApp().math_query_list;
    const auto fileAfter = storage.readFile(engine::Directory::Documents, app::QuestionStore::kFileName,
                                            app::QuestionFormat::kMaxFileBytes);
    if (startsWith(line, "Total Question:\t")) {
        if (!list || list == listBefore)
            fail("an accepted list did not become the list");
        if (line != "Total Question:\t" + std::to_string(list->size()))
            fail("the count does not match the list");
        if (fileAfter != response.body)
            fail("the working copy does not hold the accepted body");
        // What the next quiz plays is what was accepted, and it keeps to the limits.
        const auto next = main.store().load();
        if (!next || *next != *list)
            fail("the next quiz does not play the accepted list");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const app::QuestionRecord r = (*list)[i];
            if (app::QuestionFormat::characters(r.question()) > app::QuestionFormat::kMaxQuestionChars)
                fail("an accepted question is too long");
            if (r.answer() != "A" && r.answer() != "B" && r.answer() != "C" && r.answer() != "D")
                fail("an accepted answer is not a letter");
            for (std::size_t c = 0; c < 4; ++c) {
                if (app::QuestionFormat::characters(r.choice(c)) > app::QuestionFormat::kMaxChoiceChars)
                    fail("an accepted choice is too long");
            }
        }
        // nlohmann's own parser agrees that this is JSON; a NUL byte it would stop at is refused.
        if (response.body.find('\0') != std::string::npos || nlohmann::json::parse(response.body, nullptr, false).is_discarded())
            fail("an accepted body is not JSON");
    } else if (startsWith(line, "Question list refused: ")) {
        if (list != listBefore)
            fail("a refused body changed the list");
        if (fileAfter != fileBefore)
            fail("a refused body changed the working copy");
    } else {
        fail("an unexpected console line");
    }
    return 0;
}
