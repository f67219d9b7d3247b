// numbrook-check: checks question files before they go into the app or a server bank, and names every
// problem with its record number and field, or its line and column when the text is not JSON.
#include "app/bank/question_format.h"
#include "tools/check/text_fit_check.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

const char* const kUsage =
    "Usage: numbrook-check FILE...\n"
    "\n"
    "Checks each question file: a JSON array of records, each with question_en (a string), answer\n"
    "(\"A\", \"B\", \"C\" or \"D\") and choicea to choiced (strings or numbers, no two alike); further fields\n"
    "are allowed. Every problem is named with its record number (from 1) and field. Exits 0 only when\n"
    "every file passes, 1 when one does not, 2 when no file is given.\n"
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
    std::ostringstream text;
    text << in.rdbuf();
    const app::DecodedText decoded = app::QuestionFormat::decode(text.str());
    if (decoded.problem) {
        const app::FormatProblem& p = *decoded.problem;
        if (p.line > 0)
            out << path << ":" << p.line << ":" << p.column << ": " << p.message << "\n";
        else
            out << path << ": " << p.describe() << "\n";
        return false;
    }
    const auto problems = app::QuestionFormat::check(decoded.value, app::QuestionRules::Authoring);
    for (const auto& p : problems)
        out << path << ": " << p.describe() << "\n";
    if (!problems.empty())
        return false;
    if (fit)
        for (const std::string& warning : fit->warnings(decoded.value))
            out << path << ": " << warning << "\n";
    out << path << ": ok, " << decoded.value.size() << " questions\n";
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
