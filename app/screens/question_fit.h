// The boxes a question's texts are drawn in and the sizes they start and end at, shared by the quiz screens
// and the question-file checker, so that what the checker warns of is what a pupil would see.
#pragma once

#include "app/bank/question_list.h"
#include "engine/display/text_layout.h"

#include <array>
#include <string>
#include <vector>

namespace app {

inline constexpr engine::Size kQuestionBox { 290, 130 };
inline constexpr engine::Size kChoiceBox { 50, 30 };
inline constexpr double kQuestionTextSize = 18;
// The choices: 20 in the exercise, 18 in the test.
inline constexpr double kExerciseChoiceSize = 20;
inline constexpr double kTestChoiceSize = 18;
// A text too big for its box is drawn smaller, a step at a time, down to this size and no smaller.
inline constexpr double kSmallestTextSize = 12;
// The speaker button in the question panel's lower right corner: its centre from the question's, and its
// size. Wrapped lines are widest at the top and a short last line is centred, so only long questions reach it.
// 44 units square, the smallest target a finger hits surely, 4 units in from the panel's edges.
inline constexpr engine::Point kSpeakerOffset { 129, 44 };
inline constexpr double kSpeakerSize = 44;
// The room left between a question's lines and the speaker when the question is wrapped narrower to clear it.
inline constexpr double kSpeakerGap = 3;

// The app's regular font on each platform, as start-up picks it: the question's texts are set in it.
struct PlatformFont {
    const char* platform;
    const char* font;
};
inline constexpr PlatformFont kPlatformFonts[] = { { "iOS", "HelveticaNeue-Light" }, { "Android", "Droid Sans" } };

engine::TextStyle questionStyle(const std::string& font);
engine::TextStyle choiceStyle(const std::string& font, double size);
// The style the four choices of one question are drawn in: choiceStyle at one size for all four, the largest
// at which the longest fits its box (down to the smallest), so that none is drawn at a size of its own.
engine::TextStyle choicesStyleFor(const engine::TextShaper& shaper, const std::array<std::string, 4>& choices,
                                  const std::string& font, double size);
// The style the question `text` is drawn in: questionStyle, at a size below the one that fits the box when
// that lets its lines clear the speaker button; when no size down to the smallest clears it, wrapped in a box
// narrow enough to pass beside the speaker if the question fits there, else the size that fits the box.
engine::TextStyle questionStyleFor(const engine::TextShaper& shaper, const std::string& text, const std::string& font);
// Whether a line of a centred layout, drawn with its centre at `centre`, reaches into `area`.
bool linesReach(const engine::TextLayout& layout, engine::Point centre, const engine::Bounds& area);

// A text of a record that does not fit its box at its own size.
struct Overflow {
    std::string field;    // "question_en" or "choicea" to "choiced".
    std::string text;     // As drawn: a choice with its "A:" in front.
    double drawnSize;     // The size it shrinks to.
    bool fitsAtSmallest;  // False when even the smallest size overflows: the pupil sees it cut.
};

// The texts of a record too long for their boxes at their own size, in `font`, with choices at `choiceSize`;
// a choice with the size all four are drawn at.
std::vector<Overflow> overflowsOf(const engine::TextShaper& shaper, const QuestionRecord& record,
                                  const std::string& font, double choiceSize);

} // namespace app
