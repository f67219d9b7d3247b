// Query-string decoding as browsers encode forms and addresses (percent escapes, "+" for a space).
#include "engine/net/url_query.h"

namespace engine {

namespace {
// Gives 0 to 15, or -1 for a character that is no hex digit, which is how the decoder spots a
// broken escape.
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
} // namespace

std::string decodeQueryComponent(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, which is "A". Each escape yields one byte, so a
            // multi-byte UTF-8 character is put together from several.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QueryParameters parseQuery(const std::string& search)
{
    QueryParameters out;
    std::string rest = !search.empty() && search[0] == '?' ? search.substr(1) : search;
    // Cut before decoding, so that an escaped "%23" in a value survives.
    const auto hash = rest.find('#');
    if (hash != std::string::npos)
        rest.erase(hash);
    std::size_t from = 0;
    // With from equal to the size, substr gives an empty piece, which is skipped; from then passes
    // the size and the loop ends.
    while (from <= rest.size()) {
        auto to = rest.find('&', from);
        if (to == std::string::npos)
            to = rest.size();
        const std::string piece = rest.substr(from, to - from);
        if (!piece.empty()) {
            // Split first and decode afterwards, so that "%26" and "%3D" stay data. The first "="
            // divides: "a=b=c" gives "a" and "b=c".
            const auto eq = piece.find('=');
            if (eq == std::string::npos)
                out.emplace_back(decodeQueryComponent(piece), "");
            else
                out.emplace_back(decodeQueryComponent(piece.substr(0, eq)), decodeQueryComponent(piece.substr(eq + 1)));
        }
        from = to + 1;
    }
    return out;
}

} // namespace engine
