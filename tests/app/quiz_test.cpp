// The quiz rules on fakes: a list handed over as the question source, a manual clock driving the loop's
// timers, the engine's generator and a quiet console, drawn into a recording view. No renderer, no launch.
#include "app/screens/quiz.h"
#include "app/bank/question_format.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"
#include "engine/core/event_loop.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using app::Quiz;
using app::QuizMark;
using app::QuizStage;
using nlohmann::json;
using namespace std::chrono_literals;

// The start of the end message; the tests append the number of right answers, as in kExerciseEnd +
// "1". The whole string is compared exactly, so each space, line break and full-width mark counts.
const std::string kExerciseEnd = " Exercise Complete！ \n\nCorrect：";
const std::string kTestEnd = " Test Compeleted！ \n\nCorrect：";

// Stands in for a quiz screen: keeps what the question group holds and what the other elements show.
class RecordingView : public app::QuizView {
public:
    void showQuestion(const app::QuestionTexts& texts) override
    {
        ++calls;
        shown.push_back(texts);
        // The question goes in first and the four choices after it, so a freshly drawn question
        // makes five entries. The texts are appended, not put in place of the old ones: a redraw
        // without cleanQuestionGroup() first would show up as a larger group.
        group.push_back(texts.question);
        group.insert(group.end(), texts.choices.begin(), texts.choices.end());
    }
    // Empties only what is on screen now. The history in `shown` and the last mark stay, so a mark
    // disappears only when the quiz itself asks for QuizMark::None.
    void cleanQuestionGroup() override { ++calls; group.clear(); }
    void showMark(QuizMark m) override { ++calls; mark = m; }
    void setRightCounter(const std::string& text) override { ++calls; right = text; }
    void setWrongCounter(const std::string& text) override { ++calls; wrong = text; }
    // The line joins the group as its last entry, so the next clean takes it away together with
    // the question it belongs to.
    void showCorrectAnswer(const std::string& line) override { ++calls; group.push_back(line); }
    void setClockLabel(const std::string& text) override { ++calls; clock = text; }

    // The question text on screen, or "" when the group is empty.
    std::string question() const { return group.empty() ? "" : group.front(); }
    // Matches a whole entry, not a part of one: "Answer：" is found only where nothing follows the
    // colon.
    bool groupHolds(const std::string& text) const
    {
        return std::find(group.begin(), group.end(), text) != group.end();
    }

    // Counts every call the quiz makes on the view, so a zero proves that nothing at all was drawn
    // or written.
    int calls { 0 };
    // One entry for each draw, redraws included, and never cleared. Its size tells how often a
    // question was drawn, even after the group is empty.
    std::vector<app::QuestionTexts> shown;
    std::vector<std::string> group;
    QuizMark mark { QuizMark::None };
    // Starts as "0", so a check for "0" holds whether or not the quiz has written the counter yet.
    std::string right { "0" };
    std::string wrong { "0" };
    std::string clock;  // Empty until the quiz writes it.
};

// Records "Q1" … "Qn" with answers A, B, C, D in turn.
json makeRecords(int count)
{
    json list = json::array();
    const char* letters[] = { "A", "B", "C", "D" };
    // The answer letter comes from (i - 1) % 4: Q1 has A, Q4 has D and Q5 has A again. The
    // question texts are all different, so a set of them counts distinct records.
    for (int i = 1; i <= count; ++i)
        list.push_back({ { "question_en", "Q" + std::to_string(i) },
                         { "answer", letters[(i - 1) % 4] },
                         { "choicea", i },
                         { "choiceb", i + 1 },
                         { "choicec", i + 2 },
                         { "choiced", i + 3 } });
    return list;
}

// A record's texts and its mark, in one line for comparisons.
std::string recordLine(const app::QuestionRecord& r, bool answered)
{
    // The fields are joined with bars and end in the mark: the first record of makeRecords()
    // starts "Q1|A" and ends "|-" until it is answered. One comparison then covers order, content
    // and marks.
    std::string line(r.question());
    line += "|" + std::string(r.answer());
    for (std::size_t c = 0; c < 4; ++c)
        line += "|" + std::string(r.choice(c));
    return line + (answered ? "|answered" : "|-");
}

// The quiz's questions in its order, with their marks.
std::vector<std::string> shown(const Quiz& quiz)
{
    std::vector<std::string> lines;
    // The same index serves question() and isAnswered(), so a mark is always paired with the
    // record at that place in the quiz's order, not in the file's.
    for (std::size_t i = 0; i < quiz.questionCount(); ++i)
        lines.push_back(recordLine(quiz.question(i), quiz.isAnswered(i)));
    return lines;
}

// A list's records in file order, none answered.
std::vector<std::string> lines(const app::QuestionList& list)
{
    std::vector<std::string> out;
    // The mark is fixed to unanswered, which makes these lines directly comparable with shown()
    // for a quiz that has just started.
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back(recordLine(list[i], false));
    return out;
}

// The compact list the source hands out for a JSON list; an empty one for anything that is no list of records.
std::shared_ptr<const app::QuestionList> share(const json& list)
{
    // The JSON is written out as text and decoded again under the quiz's rules, so a test list
    // goes through the format's own checks. When the decoder gives no list the result is an empty
    // one, never null, and callers may dereference it.
    auto decoded = app::QuestionFormat::decode(list.dump(), app::QuestionRules::Quiz).list;
    return decoded ? decoded : std::make_shared<const app::QuestionList>();
}

// One quiz on a recording view, over fake services: the source hands out `source` at every start, the list
// shared at the start lands in `shared`, the end messages are collected.
struct QuizRig {
    // Builds the quiz but does not start it; a test calls fn_game() when it is ready. Without a
    // list the source is empty, which is enough for tests that only call shuffleTable().
    explicit QuizRig(const app::QuizMode& mode, const json& list = json::array()) : source(share(list))
    {
        app::QuizServices services(loop, random, console);
        // Reads the member at the time of the call, so a test that assigns a new `source` changes
        // what the next start gets. This callback and the two below capture `this`, so the rig has
        // to stay where it was built.
        services.questions = [this] { return source; };
        services.onStart = [this](const std::shared_ptr<const app::QuestionList>& list) { shared = list; };
        services.ShowAlert = [this](const std::string& message) { alerts.push_back(message); };
        quiz = std::make_unique<Quiz>(mode, std::move(services), view);
    }

    // The answer of the question on screen, and a letter that is not it.
    std::string answer() const { return std::string(quiz->question(static_cast<std::size_t>(quiz->queryNo() - 1)).answer()); }
    // Gives "B" when the answer is "A" and "A" for anything else. It relies on answer(), which
    // turns the question number counted from 1 into an index from 0, so a question must be on
    // screen.
    std::string wrongLetter() const { return answer() == "A" ? "B" : "A"; }
    int consoleCount(const std::string& line) const { return console.count(line); }
    // Moves the manual clock through the loop, so seconds of quiz time pass without any real
    // waiting.
    void advance(std::chrono::milliseconds by) { loop.advance(clock, by.count()); }

    // Declared before the loop, which is built on it; members are initialised in the order of
    // their declaration.
    engine::ManualClock clock { 1700000000 };
    engine::EventLoop loop { clock };
    // A fixed seed, so each run of the tests shuffles in the same way.
    engine::Random random { 1700000000 };
    engine::Console console { engine::Echo::Off };
    std::shared_ptr<const app::QuestionList> source;
    // Null until a start hands a list over, so a non-null value also shows that onStart was
    // called.
    std::shared_ptr<const app::QuestionList> shared;
    RecordingView view;
    std::vector<std::string> alerts;
    // Declared last and so destroyed first, while the view, the console, the generator and the
    // loop it was built with still exist.
    std::unique_ptr<Quiz> quiz;
};

// What a test needs to run the same steps in both modes. `mode` is a reference, so the object
// behind it has to outlive the case.
struct ModeCase {
    const char* name;
    const app::QuizMode& mode;
    int count;
    std::string endMessage;
};

std::vector<ModeCase> modeCases()
{
    // The counts are written out here, not read from the mode, so a change to a mode's number of
    // questions fails the tests until this table follows.
    return { { "exercise", app::exerciseMode(), 15, kExerciseEnd }, { "test", app::testMode(), 14, kTestEnd } };
}

// Twenty records are more than either mode shows, so here the quiz ends by its count and not
// because the list ran out.
TEST(Quiz, NextAloneShowsTheCountOfDistinctQuestionsThenTheEndMessageWithNoneRight)
{
    for (const ModeCase& c : modeCases()) {
        SCOPED_TRACE(c.name);
        QuizRig rig(c.mode, makeRecords(20));
        rig.quiz->fn_game();
        ASSERT_EQ(rig.quiz->stage(), QuizStage::Running);
        std::set<std::string> seen { rig.view.question() };
        // fn_game() already shows the first question, so count - 1 presses reach the last one: 14
        // in the exercise, 13 in the test. The press after the loop ends the quiz.
        for (int press = 1; press < c.count; ++press) {
            rig.quiz->onNavigate("N");
            EXPECT_TRUE(rig.alerts.empty()) << "press " << press;
            seen.insert(rig.view.question());
        }
        // A repeated question would leave the set smaller than the count.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(seen.count(""), 0u);

        rig.quiz->onNavigate("N");
        ASSERT_EQ(rig.alerts, std::vector<std::string> { c.endMessage + "0" });
        EXPECT_EQ(rig.quiz->stage(), QuizStage::Ended);
        EXPECT_TRUE(rig.view.group.empty());
        EXPECT_FALSE(rig.quiz->clockRunning());
    }
}

TEST(Quiz, AfterTheEndEveryPressRepeatsTheMessageAndTapsChangeNothing)
{
    QuizRig rig(app::exerciseMode(), makeRecords(20));
    rig.quiz->fn_game();
    rig.quiz->onAnswerTap(rig.answer());
    // Fourteen of the presses lead to the fifteenth question and the last one ends the quiz, which
    // gives exactly one alert.
    for (int press = 0; press < 15; ++press)
        rig.quiz->onNavigate("N");
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts.back(), kExerciseEnd + "1");

    for (const char* id : { "N", "P", "N" }) {
        rig.quiz->onNavigate(id);
        EXPECT_EQ(rig.alerts.back(), kExerciseEnd + "1") << id;
    }
    // One alert from the end itself and one from each of the three presses after it.
    EXPECT_EQ(rig.alerts.size(), 4u);
    for (const char* letter : { "A", "B", "C", "D" })
        rig.quiz->onAnswerTap(letter);
    EXPECT_EQ(rig.quiz->rightCount(), 1);
    EXPECT_EQ(rig.quiz->wrongCount(), 0);
    EXPECT_EQ(rig.view.right, "1");
    EXPECT_EQ(rig.view.wrong, "0");
    EXPECT_EQ(rig.view.mark, QuizMark::None);
    EXPECT_TRUE(rig.view.group.empty());
    // Still the fifteen draws of the quiz: no press after the end drew a question.
    EXPECT_EQ(rig.view.shown.size(), 15u);
}

// The question is answered wrongly first, so that there is a cross and a correct-answer line for
// the redraw to remove.
TEST(Quiz, PreviousOnTheFirstQuestionRedrawsItUnmarkedWithoutCounting)
{
    QuizRig rig(app::exerciseMode(), makeRecords(20));
    rig.quiz->fn_game();
    const std::string first = rig.view.question();
    rig.quiz->onAnswerTap(rig.wrongLetter());
    ASSERT_EQ(rig.view.mark, QuizMark::Cross);

    rig.quiz->onNavigate("P");
    EXPECT_EQ(rig.view.question(), first);
    // Five entries are the question and its four choices; a sixth would be the line with the
    // answer.
    EXPECT_EQ(rig.view.group.size(), 5u) << "no correct-answer line on a redrawn question";
    EXPECT_EQ(rig.view.mark, QuizMark::None);
    EXPECT_EQ(rig.quiz->queryNo(), 1);
    // Going back draws again, hence two entries in `shown`, but only a start or a "Next" adds to
    // ttlCount().
    EXPECT_EQ(rig.quiz->ttlCount(), 1);
    EXPECT_EQ(rig.view.shown.size(), 2u);
}

TEST(Quiz, AnswersAreScoredOnceWithMarksCountersAndTheCorrectAnswerLine)
{
    QuizRig rig(app::exerciseMode(), makeRecords(20));
    rig.quiz->fn_game();

    // Kept in a variable because rig.answer() follows the question on screen, and this letter is
    // needed again after the quiz has moved on and come back.
    const std::string right = rig.answer();
    rig.quiz->onAnswerTap(right);
    EXPECT_EQ(rig.consoleCount("Object tapped: " + right), 1);
    EXPECT_EQ(rig.consoleCount("Right"), 1);
    EXPECT_EQ(rig.view.mark, QuizMark::Tick);
    EXPECT_EQ(rig.view.right, "1");
    EXPECT_EQ(rig.view.wrong, "0");
    EXPECT_TRUE(rig.quiz->isAnswered(0));
    // A second answer to the same question only writes the console line; the mark and both
    // counters stay as the first answer left them.
    rig.quiz->onAnswerTap(rig.wrongLetter());
    EXPECT_EQ(rig.consoleCount("question answered!"), 1);
    EXPECT_EQ(rig.view.mark, QuizMark::Tick);
    EXPECT_EQ(rig.quiz->wrongCount(), 0);

    rig.quiz->onNavigate("N");
    const std::string answer = rig.answer();
    rig.quiz->onAnswerTap(rig.wrongLetter());
    EXPECT_EQ(rig.consoleCount("Wrong"), 1);
    EXPECT_EQ(rig.view.mark, QuizMark::Cross);
    EXPECT_EQ(rig.view.wrong, "1");
    EXPECT_TRUE(rig.view.groupHolds("Answer：" + answer));
    rig.quiz->onAnswerTap(answer);
    EXPECT_EQ(rig.consoleCount("question answered!"), 2);
    EXPECT_EQ(rig.view.mark, QuizMark::Cross);
    EXPECT_EQ(rig.quiz->rightCount(), 1);
    EXPECT_EQ(rig.quiz->wrongCount(), 1);

    // Back to the first question: drawn without its tick, and still answered.
    rig.quiz->onNavigate("P");
    EXPECT_EQ(rig.view.mark, QuizMark::None);
    // The answered state belongs to the record and the mark to the drawing. The tap is therefore
    // refused although no tick is visible, and the right counter does not reach "2".
    rig.quiz->onAnswerTap(right);
    EXPECT_EQ(rig.consoleCount("question answered!"), 3);
    EXPECT_EQ(rig.view.mark, QuizMark::None);
    EXPECT_EQ(rig.view.right, "1");
}

// The quiz ends by the number of questions drawn by the start and "Next", not by the place in the
// list. Five presses give question 6 and a total of 6; two steps back give question 4 with the
// total still 6.
TEST(Quiz, EveryNextCountsSoStepsBackCostQuestionsAtTheEnd)
{
    QuizRig rig(app::exerciseMode(), makeRecords(20));
    rig.quiz->fn_game();
    for (int i = 0; i < 5; ++i)
        rig.quiz->onNavigate("N");
    rig.quiz->onNavigate("P");
    rig.quiz->onNavigate("P");
    EXPECT_EQ(rig.quiz->queryNo(), 4);
    EXPECT_EQ(rig.quiz->ttlCount(), 6);

    int furthest = rig.quiz->queryNo();
    // Nine more presses bring the total to 15 and the question to 4 + 9 = 13. The tenth ends the
    // quiz, so the two steps back cost questions 14 and 15.
    for (int press = 1; press < 10; ++press) {
        rig.quiz->onNavigate("N");
        furthest = std::max(furthest, rig.quiz->queryNo());
        ASSERT_TRUE(rig.alerts.empty()) << "press " << press;
    }
    EXPECT_EQ(furthest, 13);
    rig.quiz->onNavigate("N");
    EXPECT_EQ(rig.alerts, std::vector<std::string> { kExerciseEnd + "0" });
}

TEST(Quiz, TapsAndPressesBeforeTheStartDoNothing)
{
    QuizRig rig(app::testMode(), makeRecords(20));
    for (const char* letter : { "A", "B" })
        rig.quiz->onAnswerTap(letter);
    for (const char* id : { "N", "P" })
        rig.quiz->onNavigate(id);
    // Checked through the call count because the view's starting values alone could not tell an
    // untouched view from one that was written with the same values.
    EXPECT_EQ(rig.view.calls, 0);
    EXPECT_TRUE(rig.alerts.empty());
    EXPECT_EQ(rig.quiz->stage(), QuizStage::NotStarted);
    EXPECT_EQ(rig.quiz->ttlCount(), 0);
    EXPECT_EQ(rig.consoleCount("question answered!"), 0);
}

// Each record's answer differs from "A" by case, a space or an extra letter, so a comparison that
// trims or ignores case would score one of them as right.
TEST(Quiz, AnAnswerThatIsNotExactlyTheCapitalLetterIsNeverRight)
{
    json list = json::array();
    for (const char* answer : { "a", " A", "A ", "AA" })
        list.push_back({ { "question_en", "q" }, { "answer", answer }, { "choicea", 1 }, { "choiceb", 2 },
                         { "choicec", 3 }, { "choiced", 4 } });
    QuizRig rig(app::exerciseMode(), list);
    rig.quiz->fn_game();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Read from the screen, since the shuffle decides which of the four records comes when.
        const std::string answer = rig.answer();
        rig.quiz->onAnswerTap("A");
        EXPECT_EQ(rig.view.mark, QuizMark::Cross) << "'" << answer << "'";
        EXPECT_TRUE(rig.view.groupHolds("Answer：" + answer));
        // No press after the last record: it would end the quiz and not lead to another question.
        if (i + 1 < list.size())
            rig.quiz->onNavigate("N");
    }
    EXPECT_EQ(rig.quiz->rightCount(), 0);
    EXPECT_EQ(rig.quiz->wrongCount(), 4);
}

// With no spare records the count and the end of the list fall together; the quiz must still show
// each record once and give its end message once.
TEST(Quiz, ListsOfExactlyTheCountShowEveryRecord)
{
    for (const ModeCase& c : modeCases()) {
        SCOPED_TRACE(c.name);
        QuizRig rig(c.mode, makeRecords(c.count));
        rig.quiz->fn_game();
        std::set<std::string> seen { rig.view.question() };
        for (int press = 1; press < c.count; ++press) {
            rig.quiz->onNavigate("N");
            seen.insert(rig.view.question());
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.count));
        EXPECT_TRUE(rig.alerts.empty());
        rig.quiz->onNavigate("N");
        EXPECT_EQ(rig.alerts, std::vector<std::string> { c.endMessage + "0" });
    }
}

TEST(Quiz, AShortListEndsWhereItRunsOutWithTheEndMessage)
{
    for (const ModeCase& c : modeCases()) {
        SCOPED_TRACE(c.name);
        // Five records are fewer than either mode asks for, so the fifth press finds no further
        // record and has to end the quiz.
        QuizRig rig(c.mode, makeRecords(5));
        rig.quiz->fn_game();
        rig.quiz->onAnswerTap(rig.answer());
        for (int press = 1; press < 5; ++press)
            rig.quiz->onNavigate("N");
        EXPECT_TRUE(rig.alerts.empty());
        rig.quiz->onNavigate("N");
        EXPECT_EQ(rig.alerts, std::vector<std::string> { c.endMessage + "1" });
        EXPECT_EQ(rig.quiz->stage(), QuizStage::Ended);
        EXPECT_FALSE(rig.quiz->clockRunning());
        EXPECT_TRUE(rig.view.group.empty());
        ASSERT_EQ(rig.view.shown.size(), 5u);
        // Running out must not draw an empty question before the end.
        for (const auto& texts : rig.view.shown)
            EXPECT_FALSE(texts.question.empty());
        rig.quiz->onAnswerTap("A");
        // The one answer given before the end is still the only one counted.
        EXPECT_EQ(rig.quiz->rightCount() + rig.quiz->wrongCount(), 1);
    }
}

// The app's own source never hands over such a list; the quiz still must not read records that are not there.
TEST(Quiz, ASourceWithoutRecordsLeavesNothingToPlay)
{
    // Covers an empty list, one record without a list around it, a list of numbers, a good record
    // beside a bad element, a plain string and null. The mixed list counts as empty too: one bad
    // element rejects the whole list.
    const json cases[] = { json::array(), json::object({ { "question_en", "Q1" } }), json::array({ 1, 2, 3 }),
                           json::array({ makeRecords(1)[0], 7 }), json("p1maths"), json(nullptr) };
    for (const json& list : cases) {
        SCOPED_TRACE(list.dump());
        QuizRig rig(app::exerciseMode(), list);
        rig.quiz->fn_game();
        EXPECT_EQ(rig.quiz->stage(), QuizStage::Ended);
        // No score for a quiz that never was: the pupil is told there is nothing to show.
        EXPECT_EQ(rig.alerts, std::vector<std::string> { "No questions to show yet." });
        EXPECT_TRUE(rig.view.shown.empty());
        EXPECT_EQ(rig.quiz->questionCount(), 0u);
        // The start still hands a list over, an empty one and not a null pointer.
        EXPECT_TRUE(rig.shared && rig.shared->empty());
        for (const char* letter : { "A", "B" })
            rig.quiz->onAnswerTap(letter);
        rig.quiz->onNavigate("N");
        EXPECT_EQ(rig.quiz->rightCount() + rig.quiz->wrongCount(), 0);
        // The first message came from the start and the second from "Next"; the taps add none.
        EXPECT_EQ(rig.alerts, (std::vector<std::string>(2, "No questions to show yet.")));
    }
}

TEST(Quiz, ChoicesShowNumbersInPlainDecimalAndMissingFieldsAsEmptyText)
{
    // The record has no question, no answer and no fourth choice. It is still accepted and played,
    // with empty text for what is missing.
    const json file = json::parse(R"([{"choicea": 3, "choiceb": 0.5, "choicec": "7", "extra": true}])");
    QuizRig rig(app::exerciseMode(), file);
    rig.quiz->fn_game();
    ASSERT_EQ(rig.view.shown.size(), 1u);
    const app::QuestionTexts& texts = rig.view.shown.front();
    EXPECT_EQ(texts.question, "");
    EXPECT_EQ(texts.choices, (std::array<std::string, 4> { "A:3", "B:0.5", "C:7", "D:" }));

    // A tapped letter never equals an empty answer, so the tap is wrong and the line with the
    // answer has nothing after its colon.
    rig.quiz->onAnswerTap("A");
    EXPECT_EQ(rig.view.mark, QuizMark::Cross);
    EXPECT_TRUE(rig.view.groupHolds("Answer："));
}

TEST(Quiz, ChoicesShowAsTheCheckerNamesThemWholeNumbersWithoutAFraction)
{
    // The numbers are chosen for their form: a whole number written with a fraction, a trailing
    // zero, an exponent, and an integer too large for a signed 64-bit value but not for an
    // unsigned one.
    const std::string file = R"([{"question_en": "Q", "answer": "A", "choicea": 3.0, "choiceb": -2.50, "choicec": 1e2,
                                  "choiced": 12345678901234567890}])";
    QuizRig rig(app::exerciseMode(), json::parse(file));
    rig.quiz->fn_game();
    ASSERT_EQ(rig.view.shown.size(), 1u);
    std::array<std::string, 4> expected;
    const json record = json::parse(file)[0];
    const char* letters[] = { "A:", "B:", "C:", "D:" };
    for (std::size_t c = 0; c < 4; ++c)
        expected[c] = letters[c] + app::QuestionFormat::choiceText(record[app::QuestionFormat::kChoiceFields[c]]).value();
    EXPECT_EQ(rig.view.shown.front().choices, expected);
    // The expected texts come from choiceText() itself, which shows only that the screen agrees
    // with it. This literal ties one of them down: 3.0 must read "3".
    EXPECT_EQ(rig.view.shown.front().choices[0], "A:3");
}

TEST(Quiz, TheRunningQuizKeepsItsListAndMarksStayInMemory)
{
    QuizRig rig(app::exerciseMode(), makeRecords(20));
    rig.quiz->fn_game();
    // Compares pointers: the list handed over at the start is the very object the quiz plays from,
    // not an equal copy.
    EXPECT_EQ(rig.shared, rig.quiz->list());
    rig.quiz->onAnswerTap(rig.answer());
    const std::vector<std::string> before = shown(*rig.quiz);

    // A download lands during the quiz.
    const json downloaded = makeRecords(30);
    // Both the source and the shared list are replaced, so a quiz that looked at either of them
    // while running would show the new records.
    rig.source = share(downloaded);
    rig.shared = rig.source;
    rig.quiz->onNavigate("N");
    rig.quiz->onNavigate("P");
    // The lines include the marks, so this also shows that the first question is still answered
    // after going forward and back.
    EXPECT_EQ(shown(*rig.quiz), before);
    rig.quiz->onAnswerTap(rig.answer());
    EXPECT_EQ(rig.consoleCount("question answered!"), 1);

    // The next quiz takes the new list, with nothing answered. (That nothing reaches the question file is
    // checked on the screen, over the real store.)
    rig.quiz->fn_game();
    EXPECT_EQ(rig.shared, rig.quiz->list());
    EXPECT_EQ(rig.quiz->questionCount(), 30u);
    EXPECT_EQ(rig.quiz->rightCount(), 0);
    rig.quiz->onAnswerTap(rig.answer());
    EXPECT_EQ(rig.quiz->rightCount(), 1);
    // Still the one refusal from the earlier quiz: the first question of the new one was free to
    // be answered, although the same place was taken before.
    EXPECT_EQ(rig.consoleCount("question answered!"), 1);
}

TEST(Quiz, ARecordMarkedAnsweredInTheFileStartsUnanswered)
{
    json list = makeRecords(1);
    // A field with this name in the data has no say in the quiz's own marks, which start empty.
    list[0]["answered"] = 1;
    QuizRig rig(app::exerciseMode(), list);
    rig.quiz->fn_game();
    rig.quiz->onAnswerTap(rig.answer());
    EXPECT_EQ(rig.quiz->rightCount(), 1);
    EXPECT_EQ(rig.consoleCount("question answered!"), 0);
}

TEST(Quiz, TheTestClockCountsDownFromTenMinutesAndEndsNothing)
{
    QuizRig rig(app::testMode(), makeRecords(20));
    rig.quiz->fn_game();
    EXPECT_EQ(rig.view.clock, "10:00");
    EXPECT_TRUE(rig.quiz->clockRunning());
    // One millisecond short of a full second leaves the label alone; the next millisecond
    // completes the second and writes 09:59.
    rig.advance(999ms);
    EXPECT_EQ(rig.view.clock, "10:00");
    rig.advance(1ms);
    EXPECT_EQ(rig.view.clock, "09:59");
    rig.advance(60s);
    EXPECT_EQ(rig.view.clock, "08:59");
    // 08:59 is 8 * 60 + 59 = 539 seconds, so this lands exactly on zero.
    rig.advance(539s);
    EXPECT_EQ(rig.view.clock, "00:00");
    EXPECT_EQ(rig.quiz->timeLeft(), 0);
    EXPECT_FALSE(rig.quiz->clockRunning());
    // The clock has stopped itself at zero, so more time must not take it below.
    rig.advance(5s);
    EXPECT_EQ(rig.view.clock, "00:00");

    // Still playable.
    EXPECT_EQ(rig.quiz->stage(), QuizStage::Running);
    rig.quiz->onAnswerTap(rig.answer());
    EXPECT_EQ(rig.view.right, "1");
    rig.quiz->onNavigate("N");
    EXPECT_EQ(rig.quiz->queryNo(), 2);
    EXPECT_TRUE(rig.alerts.empty());
}

TEST(Quiz, EveryTestStartsAgainFromTenMinutes)
{
    QuizRig rig(app::testMode(), makeRecords(20));
    rig.quiz->fn_game();
    // 600 - 150 = 450 seconds, which is 07:30.
    rig.advance(150s);
    EXPECT_EQ(rig.view.clock, "07:30");

    // Left (the screen stops the clock as it hides), then visited again.
    rig.quiz->stopClock();
    rig.advance(10s);
    EXPECT_EQ(rig.view.clock, "07:30") << "a stopped clock writes nothing";
    rig.quiz->fn_game();
    EXPECT_EQ(rig.view.clock, "10:00");
    EXPECT_EQ(rig.quiz->timeLeft(), 600);
    rig.advance(1s);
    EXPECT_EQ(rig.view.clock, "09:59");

    // A start without a stop in between leaves one clock, not two.
    rig.quiz->fn_game();
    // The second start comes while the first clock is running. Two seconds must take off two, not
    // more, so the old timer has to be gone.
    rig.advance(2s);
    EXPECT_EQ(rig.view.clock, "09:58");
}

// The clock is stopped by the end of the quiz with 600 - 5 = 595 seconds left, and the 30 seconds
// after that change neither the label nor timeLeft().
TEST(Quiz, TheClockStopsAtTheEndAndKeepsTheTimeLeft)
{
    QuizRig rig(app::testMode(), makeRecords(20));
    rig.quiz->fn_game();
    rig.advance(5s);
    for (int press = 0; press < 14; ++press)
        rig.quiz->onNavigate("N");
    ASSERT_EQ(rig.alerts, std::vector<std::string> { kTestEnd + "0" });
    EXPECT_FALSE(rig.quiz->clockRunning());
    rig.advance(30s);
    EXPECT_EQ(rig.view.clock, "09:55");
    EXPECT_EQ(rig.quiz->timeLeft(), 595);
}

TEST(Quiz, TheSameSeedGivesTheSameOrderOfTheWholeList)
{
    auto orderFor = [](std::uint64_t seed) {
        QuizRig rig(app::exerciseMode(), makeRecords(40));
        // Has to come before fn_game(), which draws the order from this generator.
        rig.random.seed(seed);
        rig.quiz->fn_game();
        return shown(*rig.quiz);
    };
    const std::vector<std::string> first = orderFor(1700000000);
    EXPECT_EQ(orderFor(1700000000), first);
    // Both seeds are fixed, so this comparison gives the same result on each run and not just a
    // likely one.
    EXPECT_NE(orderFor(1700000001), first);
    const std::vector<std::string> records = lines(*share(makeRecords(40)));
    EXPECT_NE(first, records);
    // The order is the same records rearranged, with none lost or doubled. This form of the call
    // takes no end for the second range, so `records` must be at least as long as `first`; both
    // have 40.
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), records.begin()));
    // The shuffle reaches the records beyond those a quiz shows.
    EXPECT_FALSE(std::equal(first.begin() + 15, first.end(), records.begin() + 15));
}

TEST(Quiz, ShuffleTableLeavesTinyOrdersAsTheyAre)
{
    // The quiz is never started: shuffleTable() works on the vector it is given, in place, and
    // needs no questions.
    QuizRig rig(app::exerciseMode());
    // An empty order and one with a single entry are the edge cases, as there is nothing to swap
    // in either.
    for (const std::vector<std::uint32_t>& tiny : { std::vector<std::uint32_t> {}, std::vector<std::uint32_t> { 7 } }) {
        std::vector<std::uint32_t> copy = tiny;
        rig.quiz->shuffleTable(copy);
        EXPECT_EQ(copy, tiny);
    }
}

TEST(Quiz, ShuffleTableReachesEveryOrderAboutEquallyOften)
{
    QuizRig rig(app::exerciseMode());
    rig.random.seed(12345);
    std::map<std::vector<std::uint32_t>, int> orders;
    for (int i = 0; i < 600; ++i) {
        // Begins from the same order each time. Shuffling the previous result again would blend
        // the rounds together and could hide a bias in a single shuffle.
        std::vector<std::uint32_t> order { 1, 2, 3 };
        rig.quiz->shuffleTable(order);
        ++orders[order];
    }
    // Three entries have 3 * 2 * 1 = 6 orders, and each of them has to turn up.
    ASSERT_EQ(orders.size(), 6u);
    // An even shuffle gives each order about 600 / 6 = 100 times. The limit of 60 leaves room for
    // chance but catches an order that is clearly too rare, and the fixed seed keeps the outcome
    // the same on each run.
    for (const auto& [order, times] : orders)
        EXPECT_GT(times, 60) << order[0] << order[1] << order[2];
}

TEST(Quiz, ClockTextPadsMinutesAndSeconds)
{
    // The cases cover both sides of a minute and the padding of each part: 599 is 9 * 60 + 59 and
    // gives "09:59", 61 pads both numbers, and 9 has no minutes at all.
    const std::pair<int, const char*> cases[] = { { 600, "10:00" }, { 599, "09:59" }, { 450, "07:30" },
                                                  { 61, "01:01" }, { 9, "00:09" }, { 0, "00:00" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Quiz::clockText(seconds), text) << seconds;
}

} // namespace
