// Routing and answers of the question server. Every method but GET is refused before routing, and the
// query is checked before it comes near a bank.
#include "tools/server/request_handler.h"

namespace server {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The values of one name in a query, decoded as a form would encode them; false on a malformed escape.
bool queryValues(const std::string& query, const std::string& name, std::vector<std::string>& out)
{
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const auto equals = pair.find('=');
        std::string key;
        if (!percentDecode(pair.substr(0, equals), key, true))
            return false;
        if (key == name) {
            std::string value;
            if (equals != std::string::npos && !percentDecode(pair.substr(equals + 1), value, true))
                return false;
            out.push_back(value);
        }
        start = end + 1;
    }
    return true;
}

} // namespace

bool percentDecode(const std::string& in, std::string& out, bool plusIsSpace)
{
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            if (i + 2 >= in.size())
                return false;
            const int high = hexValue(in[i + 1]);
            const int low = hexValue(in[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return true;
}

RequestHandler::RequestHandler(const QuestionBank& bank, const StaticSite* site) : m_bank(bank), m_site(site) {}

Response RequestHandler::plain(int status, const std::string& text)
{
    Response response;
    response.status = status;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.body = text + "\n";
    return response;
}

Response RequestHandler::refusal(int status)
{
    switch (status) {
    case 414:
        return plain(status, "The request target is too long.");
    case 431:
        return plain(status, "The request's headers are too large.");
    case 503:
        return plain(status, "Too many connections; try again shortly.");
    default:
        return plain(status, "The request cannot be served.");
    }
}

Response RequestHandler::answer(const Request& request) const
{
    if (request.method != "GET") {
        Response response = plain(405, "Only GET is served.");
        response.headers.emplace_back("Allow", "GET");
        return response;
    }
    if (request.target.size() > kMaxTargetBytes)
        return refusal(414);
    std::string target = request.target;
    // The absolute form, as a proxy sends it, names the same resource.
    for (const char* scheme : { "http://", "https://" }) {
        if (target.rfind(scheme, 0) == 0) {
            const auto slash = target.find('/', std::char_traits<char>::length(scheme));
            target = slash == std::string::npos ? "/" : target.substr(slash);
        }
    }
    if (target.empty() || target.front() != '/')
        return refusal(400);
    const auto question = target.find('?');
    std::string path;
    if (!percentDecode(target.substr(0, question), path, false) || path.find('\0') != std::string::npos)
        return refusal(400);
    if (path == kPath)
        return answerBank(question == std::string::npos ? "" : target.substr(question + 1));
    return answerSite(path);
}

Response RequestHandler::answerBank(const std::string& query) const
{
    std::vector<std::string> grades;
    std::vector<std::string> subjects;
    if (!queryValues(query, "grade", grades) || !queryValues(query, "subject", subjects) || grades.size() != 1
        || subjects.size() != 1)
        return plain(400, "The query needs grade and subject, once each.");
    const std::string& grade = grades.front();
    const std::string& subject = subjects.front();
    if (!QuestionBank::isKey(grade) || !QuestionBank::isKey(subject))
        return plain(400, "grade and subject are 1 to 8 letters and digits.");
    const QuestionBank::Entry* entry = m_bank.find(grade, subject);
    if (!entry)
        return plain(404, "No questions for grade " + grade + ", subject " + subject + ".");
    Response response;
    response.headers.emplace_back("Content-Type", "application/json");
    response.sharedBody = entry->text;
    return response;
}

Response RequestHandler::answerSite(const std::string& path) const
{
    const auto file = m_site ? m_site->resolve(path) : std::nullopt;
    if (!file)
        return plain(404, "Not found.");
    Response response;
    response.headers.emplace_back("Content-Type", file->contentType);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.file = file->path;
    response.fileSize = file->size;
    return response;
}

} // namespace server
