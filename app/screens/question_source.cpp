// The question file as the quiz's source of questions, read on the worker ahead of the quiz start.
#include "app/screens/question_source.h"

#include "app/bank/question_store.h"
#include "engine/core/console.h"
#include "engine/core/console_capture.h"
#include "engine/core/worker.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace app {

namespace {

// Runs on the worker: it touches only the files and the console, whose lines a capture holds back.
std::shared_ptr<const QuestionList> readList(const QuestionStore& store, engine::Console& console)
{
    CopyProblem problem;
    std::shared_ptr<const QuestionList> list = store.load(&problem);
    if (!list) {
        // Seeding normally prevents this; the pupil still gets the questions that came with the app.
        // The shuffle takes only a list, and says so of anything else before the shipped list stands in.
        if (problem.notAList)
            console.print("WARNING: shuffleTable() function expects a table");
        console.diagnostic("quiz: the working copy " + problem.why);
        CopyProblem shippedProblem;
        list = store.loadShipped(&shippedProblem);
        if (list) {
            console.print("question file unusable, using the shipped questions");
        } else {
            // The quiz then says there is nothing to show, and gives no score.
            console.diagnostic("quiz: the shipped copy " + shippedProblem.why);
            console.print("question file unusable, and the shipped questions too: no questions to play");
        }
    }
    return list ? list : std::make_shared<const QuestionList>();
}

class StoreQuestions final : public QuestionSource, public std::enable_shared_from_this<StoreQuestions> {
public:
    StoreQuestions(const QuestionStore& store, engine::Console& console, engine::Worker& worker)
        : m_store(store), m_console(console), m_worker(worker)
    {
    }

    void prefetch() override
    {
        if (!m_reading && !current())
            read();
    }

    void take(OnReady onReady) override
    {
        if (current()) {
            hand(std::move(onReady));
            return;
        }
        m_waiting = std::move(onReady);
        if (!m_reading)
            read();
    }

private:
    struct Read {
        std::uint64_t revision { 0 };
        std::shared_ptr<const QuestionList> list;
        std::vector<engine::ConsoleLine> lines;
    };

    bool current() const { return m_read && m_read->revision == m_store.revision(); }

    void read()
    {
        m_reading = true;
        m_read.reset();
        auto read = std::make_shared<Read>();
        read->revision = m_store.revision();
        const QuestionStore& store = m_store;
        engine::Console& console = m_console;
        std::weak_ptr<StoreQuestions> self = weak_from_this();
        m_worker.run(
            [read, &store, &console] {
                engine::ConsoleCapture capture;
                read->list = readList(store, console);
                read->lines = capture.take();
            },
            [self, read] {
                if (auto source = self.lock())
                    source->finished(std::move(*read));
            });
    }

    void finished(Read read)
    {
        m_reading = false;
        // A download rewrote the working copy while it was read: a quiz starts on the copy as it stands now.
        if (read.revision != m_store.revision()) {
            this->read();
            return;
        }
        m_read = std::move(read);
        if (m_waiting)
            hand(std::exchange(m_waiting, {}));
    }

    void hand(OnReady onReady)
    {
        Read read = std::move(*m_read);
        m_read.reset();
        engine::ConsoleCapture::write(read.lines);
        if (onReady)
            onReady(std::move(read.list));
    }

    const QuestionStore& m_store;
    engine::Console& m_console;
    engine::Worker& m_worker;
    bool m_reading { false };
    std::optional<Read> m_read;
    OnReady m_waiting;
};

} // namespace

std::shared_ptr<QuestionSource> questionsFromStore(const QuestionStore& store, engine::Console& console,
                                                   engine::Worker& worker)
{
    return std::make_shared<StoreQuestions>(store, console, worker);
}

} // namespace app
