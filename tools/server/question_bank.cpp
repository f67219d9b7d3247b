// Loading, checking and exporting the bank folder.
#include "tools/server/question_bank.h"

#include "app/bank/question_format.h"
#include "app/bank/question_request.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace server {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProblemsPerFile = 20;

// A bank file as the app could take it: a regular file (a FIFO would hold the start for ever, a link to a
// device would never end) no larger than the app's download accepts. Empty when it is fine, else why not.
std::string readBankFile(const fs::path& path, std::string& out)
{
    std::error_code ec;
    // Links are followed, so a link to a regular file is accepted. With an error code passed in, a
    // missing file gives false here instead of an exception.
    if (!fs::is_regular_file(path, ec))
        return "not a regular file";
    const auto size = fs::file_size(path, ec);
    if (ec)
        return "cannot be read";
    if (size > app::QuestionFormat::kMaxFileBytes)
        return "larger than the " + std::to_string(app::QuestionFormat::kMaxFileBytes / (1024 * 1024)) +
               " MiB the app accepts";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot be read";
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    // An empty file is no read error: it comes back as empty text, and judging it is left to the
    // decoder.
    return in.bad() ? "cannot be read" : "";
}

} // namespace

// Plain ASCII ranges, so the locale has no say. Because a key can hold no dash, slash or dot,
// "<grade>-<subject>" splits in only one way and an export path built from keys cannot leave its
// folder.
bool QuestionBank::isKey(const std::string& text)
{
    return !text.empty() && text.size() <= 8 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// Problems are gathered over all files instead of stopping at the first, so one run shows
// everything there is to mend; a single one is still enough to refuse the whole bank.
std::optional<QuestionBank> QuestionBank::load(const std::string& dir, std::vector<std::string>& errors)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back(dir + ": not a folder");
        return std::nullopt;
    }
    std::vector<fs::path> files;
    // If the folder cannot be opened, the loop runs zero times and ec is checked after it. The
    // extension must match in case, so "3-math.JSON" is passed over. Folders are skipped, while
    // other odd files are kept for readBankFile to report.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".json" && !entry.is_directory())
            files.push_back(entry.path());
    }
    if (ec) {
        errors.push_back(dir + ": cannot be listed (" + ec.message() + ")");
        return std::nullopt;
    }
    // A directory is listed in no particular order; sorting keeps the order of the error messages
    // the same from run to run.
    std::sort(files.begin(), files.end());

    QuestionBank bank;
    for (const auto& path : files) {
        const std::string name = path.string();
        const std::string stem = path.stem().string();
        // Split at the first dash: "3-math" gives 3 and math, while "3-math-b" gives the subject
        // "math-b", which isKey refuses. With no dash both parts stay empty and are refused too.
        const auto dash = stem.find('-');
        Entry e;
        e.path = name;
        if (dash != std::string::npos) {
            e.grade = stem.substr(0, dash);
            e.subject = stem.substr(dash + 1);
        }
        if (!isKey(e.grade) || !isKey(e.subject)) {
            errors.push_back(name + ": not named <grade>-<subject>.json (each 1 to 8 letters and digits)");
            continue;
        }
        if (const std::string why = readBankFile(path, e.text); !why.empty()) {
            errors.push_back(name + ": " + why);
            continue;
        }
        const app::DecodedList decoded = app::QuestionFormat::decode(e.text, app::QuestionRules::App, kProblemsPerFile);
        for (const auto& p : decoded.problems)
            errors.push_back(name + ": " + p.describe());
        if (!decoded.list)
            continue;
        e.records = decoded.list->size();
        // Stems differ within one folder, so no two files can claim the same key.
        bank.m_entries.emplace(e.grade + "-" + e.subject, std::move(e));
    }
    if (files.empty())
        errors.push_back(dir + ": holds no <grade>-<subject>.json file");
    if (!errors.empty())
        return std::nullopt;
    return bank;
}

// The pointer leads into the map, so it is good only as long as this bank. Text that is no valid
// key needs no check here, as it simply matches nothing.
const QuestionBank::Entry* QuestionBank::find(const std::string& grade, const std::string& subject) const
{
    const auto it = m_entries.find(grade + "-" + subject);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string QuestionBank::exportPath(const std::string& grade, const std::string& subject)
{
    // The request path without its leading slash, as a folder.
    return std::string(app::kQuestionPath + 1) + "/grade=" + grade + "&subject=" + subject + ".json";
}

// Stops at the first failure with `error` set, leaving earlier files in place and named in
// `written`. Files already at a target are overwritten.
bool QuestionBank::exportTo(const std::string& dir, std::vector<std::string>& written, std::string& error) const
{
    for (const auto& [key, e] : m_entries) {
        const fs::path target = fs::path(dir) / exportPath(e.grade, e.subject);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            error = target.parent_path().string() + ": cannot be made (" + ec.message() + ")";
            return false;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << e.text;
        // Closed before the check, because buffered text may reach the disk only now and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            error = target.string() + ": cannot be written";
            return false;
        }
        written.push_back(target.string());
    }
    return true;
}

} // namespace server
