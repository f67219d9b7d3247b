// numbrook-check: checks question files before they go into the app or a server bank, and names every
// problem with its record number and field, or its line and column when the text is not JSON.
#include "app/bank/question_format.h"
#include "tools/check/text_fit_check.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "Usage: numbrook-check FILE...\n"
    "\n"
    "Checks each question file: a JSON array of records, each with question_en (a string), answer\n"
    "(\"A\", \"B\", \"C\" or \"D\") and choicea to choiced (strings or numbers, no two alike), an optional\n"
    "question_say (a string); further fields are allowed. A question may hold 1000 characters, a choice\n"
    "or an answer 100, and a file 8 MiB. Every problem is named with its record number (from 1) and\n"
    "field. Exits 0 only when every file passes, 1 when one does not, 2 when no file is given.\n"
    "\n"
    "A question or a choice too long for its box on the quiz screen, measured with the app's fonts, is\n"
    "named with a warning: the quiz draws it smaller, and cuts it off when even its smallest size\n"
    "overflows. Warnings do not fail a file.\n";

// True when the file passes; every problem goes to `out`, one line each.
bool checkFile(const std::string& path, std::ostream& out, tools::TextFitCheck* fit)
{
    // A folder opens as a stream that reads nothing, which would pass for text that is not JSON.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        out << path << ": is not a file\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << path << ": cannot be read\n";
        return false;
    }
    // The app reads no larger question file, so a larger one would never reach a pupil.
    std::string text;
    text.resize(app::QuestionFormat::kMaxFileBytes + 1);
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > app::QuestionFormat::kMaxFileBytes) {
        out << path << ": is larger than the " << app::QuestionFormat::kMaxFileBytes << " bytes the app reads\n";
        return false;
    }
    const app::DecodedList decoded = app::QuestionFormat::decode(text, app::QuestionRules::Authoring);
    for (const auto& p : decoded.problems) {
        if (p.line > 0)
            out << path << ":" << p.line << ":" << p.column << ": " << p.message << "\n";
        else
            out << path << ": " << p.describe() << "\n";
    }
    if (!decoded.list)
        return false;
    if (fit)
        for (const std::string& warning : fit->warnings(*decoded.list))
            out << path << ": " << warning << "\n";
    out << path << ": ok, " << decoded.list->size() << " questions\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    if (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cout << kUsage;
        return 0;
    }
    tools::TextFitCheck fit(tools::findResources());
    const bool measures = fit.ready();
    if (!measures)
        std::cerr << "numbrook-check: the app's fonts are not beside the program; the texts' sizes are not checked\n";
    bool allPass = true;
    for (int i = 1; i < argc; ++i)
        allPass = checkFile(argv[i], std::cout, measures ? &fit : nullptr) && allPass;
    return allPass ? 0 : 1;
}
