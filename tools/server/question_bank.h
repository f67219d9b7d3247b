// The question server's bank: one question file per grade and subject, named <grade>-<subject>.json,
// every one checked with the app's record rules before anything is served.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

class QuestionBank {
public:
    struct Entry {
        std::string grade;
        std::string subject;
        std::string path;
        std::string text;  // Served as it is; it passed the checks.
        std::size_t records { 0 };
    };

    // Reads every *.json file of the folder. Nothing when a file is misnamed, unreadable or breaks
    // a rule, or when there is no bank file; `errors` then names each file, record and field.
    static std::optional<QuestionBank> load(const std::string& dir, std::vector<std::string>& errors);

    // A grade or subject as the request and the file name give it: 1 to 8 letters and digits.
    static bool isKey(const std::string& text);

    // The bank's text for a grade and subject, or nothing.
    const Entry* find(const std::string& grade, const std::string& subject) const;
    const std::map<std::string, Entry>& entries() const { return m_entries; }

    // Writes each bank where a static web server finds it for the request: the path
    // quizdepot/php/getcourses.php/, then the query as the file name, with ".json" after it.
    bool exportTo(const std::string& dir, std::vector<std::string>& written, std::string& error) const;

    // The exported file of a grade and subject, relative to the export folder.
    static std::string exportPath(const std::string& grade, const std::string& subject);

private:
    std::map<std::string, Entry> m_entries;  // By "<grade>-<subject>".
};

} // namespace server
