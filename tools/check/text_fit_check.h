// Finds the questions and choices that the quiz would have to draw smaller to fit their boxes, measured
// with the app's own fonts and layout on every platform, so that an author sees them before a pupil does.
#pragma once

#include "app/bank/question_list.h"

#include <memory>
#include <string>
#include <vector>

namespace tools {

class TextFitCheck {
public:
    // `resourceDir` holds the app's fonts (fonts/...).
    explicit TextFitCheck(std::string resourceDir);
    ~TextFitCheck();
    TextFitCheck(const TextFitCheck&) = delete;
    TextFitCheck& operator=(const TextFitCheck&) = delete;

    // False when the fonts cannot be opened: nothing can be measured.
    bool ready() const;
    // One line per text that needs shrinking: "record N, field F: warning: …".
    std::vector<std::string> warnings(const app::QuestionList& list);

private:
    struct Fonts;
    std::unique_ptr<Fonts> m_fonts;
};

// The app's resources beside the program (a build folder) or where an installed program keeps them;
// empty when neither holds the fonts.
std::string findResources();

} // namespace tools
