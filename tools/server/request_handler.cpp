// Routing and answers of the question server. Every method but GET and HEAD is refused before routing, a
// target with a malformed escape anywhere is refused whole, and the query is checked before it comes near
// a bank. The site's files go out compressed when the client takes it, with validators and cache lifetimes.
#include "tools/server/request_handler.h"

#include <cctype>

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

// Every '%' starts a whole escape.
bool escapesAreWhole(const std::string& target)
{
    for (std::size_t at = target.find('%'); at != std::string::npos; at = target.find('%', at + 1))
        if (at + 2 >= target.size() || hexValue(target[at + 1]) < 0 || hexValue(target[at + 2]) < 0)
            return false;
    return true;
}

bool sameName(const std::string& a, const char* b)
{
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The comma-separated elements of every field of one name, trimmed, in order.
std::vector<std::string> listElements(const HeaderList& headers, const char* name)
{
    std::vector<std::string> out;
    for (const auto& [field, value] : headers) {
        if (!sameName(field, name))
            continue;
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t end = value.find(',', start);
            if (end == std::string::npos)
                end = value.size();
            const auto first = value.find_first_not_of(" \t", start);
            const auto last = value.find_last_not_of(" \t", end == 0 ? 0 : end - 1);
            if (first != std::string::npos && first < end && last != std::string::npos && last >= first)
                out.push_back(value.substr(first, last - first + 1));
            start = end + 1;
        }
    }
    return out;
}

std::string lowered(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A qvalue in thousandths (RFC 9110, 12.4.2), or -1 when it is not one.
int qValue(const std::string& text)
{
    if (text.empty() || (text[0] != '0' && text[0] != '1') || text.size() > 5)
        return -1;
    if (text.size() == 1)
        return text[0] == '1' ? 1000 : 0;
    if (text[1] != '.')
        return -1;
    int thousandths = 0;
    int scale = 100;
    for (std::size_t i = 2; i < text.size(); ++i, scale /= 10) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        thousandths += (text[i] - '0') * scale;
    }
    if (text[0] == '1')
        return thousandths == 0 ? 1000 : -1;
    return thousandths;
}

// How much the client wants each coding of Accept-Encoding, in thousandths; `*` stands for any not named.
struct EncodingWeights {
    bool any { false };
    int star { 0 };
    std::vector<std::pair<std::string, int>> named;

    int of(const std::string& coding) const
    {
        for (const auto& [name, q] : named)
            if (name == coding)
                return q;
        return star;
    }
};

EncodingWeights encodingWeights(const HeaderList& headers)
{
    EncodingWeights weights;
    for (const auto& element : listElements(headers, "Accept-Encoding")) {
        const auto semicolon = element.find(';');
        std::string coding = lowered(element.substr(0, semicolon));
        coding.erase(coding.find_last_not_of(" \t") + 1);
        int q = 1000;
        if (semicolon != std::string::npos) {
            std::string parameter = lowered(element.substr(semicolon + 1));
            parameter.erase(0, parameter.find_first_not_of(" \t"));
            // A weight that is not a qvalue is not a yes.
            q = parameter.rfind("q=", 0) == 0 ? qValue(parameter.substr(2)) : -1;
            if (q < 0)
                q = 0;
        }
        weights.any = true;
        if (coding == "*")
            weights.star = q;
        else
            weights.named.emplace_back(coding, q);
    }
    return weights;
}

// True when If-None-Match names `etag` (weakly, as RFC 9110, 13.1.2 asks) or is "*".
bool noneMatchNames(const HeaderList& headers, const std::string& etag)
{
    for (std::string tag : listElements(headers, "If-None-Match")) {
        if (tag == "*")
            return true;
        if (tag.rfind("W/", 0) == 0)
            tag.erase(0, 2);
        if (tag == etag)
            return true;
    }
    return false;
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
    // HEAD is answered as GET; the connection leaves out the body.
    if (request.method != "GET" && request.method != "HEAD") {
        Response response = plain(405, "Only GET and HEAD are served.");
        response.headers.emplace_back("Allow", "GET, HEAD");
        return response;
    }
    if (request.target.size() > kMaxTargetBytes)
        return refusal(414);
    // One rule for the whole target, the parts the server ignores included: a malformed escape is a
    // malformed request.
    if (!escapesAreWhole(request.target))
        return refusal(400);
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
    return answerSite(path, request.headers);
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

Response RequestHandler::answerSite(const std::string& path, const HeaderList& headers) const
{
    const auto file = m_site ? m_site->resolve(path) : std::nullopt;
    if (!file)
        return plain(404, "Not found.");
    // The smaller coding first where the client likes both as well; a file with none goes as it is.
    const EncodingWeights weights = encodingWeights(headers);
    StaticSite::File served = *file;
    std::string coding;
    int best = 0;
    for (const auto& [name, suffix] : { std::pair<const char*, const char*> { "br", ".br" }, { "gzip", ".gz" } }) {
        const int q = weights.any ? weights.of(name) : 0;
        if (q <= best)
            continue;
        if (const auto variant = m_site->variant(*file, suffix)) {
            served = *variant;
            coding = name;
            best = q;
        }
    }
    const std::string etag = StaticSite::entityTag(served, coding);
    Response response;
    response.headers.emplace_back("ETag", etag);
    response.headers.emplace_back("Cache-Control", StaticSite::isContentNamed(path)
                                                       ? "public, max-age=31536000, immutable"
                                                       : "no-cache");
    response.headers.emplace_back("Vary", "Accept-Encoding");
    if (noneMatchNames(headers, etag)) {
        response.status = 304;
        return response;
    }
    response.headers.emplace_back("Content-Type", file->contentType);
    if (!coding.empty())
        response.headers.emplace_back("Content-Encoding", coding);
    response.file = served.path;
    response.fileSize = served.size;
    return response;
}

} // namespace server
