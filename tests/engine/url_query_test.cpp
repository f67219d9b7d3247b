// The page address's query, as the web host reads its options from it.
#include "engine/net/url_query.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlQuery, ParametersInOrderDecoded)
{
    struct Case {
        std::string search;
        engine::QueryParameters expected;
    };
    // A name without "=" gets an empty value, and only the first "=" separates, so "x=1=2" gives
    // "1=2". The empty piece in "&&" is dropped, "+" becomes a space, the fragment is cut off, and
    // malformed escapes such as "%zz" and "%4" stay as written.
    const Case cases[] = {
        { "", {} },
        { "?", {} },
        { "?system-info", { { "system-info", "" } } },
        { "?device=ipad-768x1024&ads=off", { { "device", "ipad-768x1024" }, { "ads", "off" } } },
        { "?server=http%3A%2F%2F127.0.0.1%3A9000&epoch=5", { { "server", "http://127.0.0.1:9000" }, { "epoch", "5" } } },
        { "?a=b%20c+d&&e=", { { "a", "b c d" }, { "e", "" } } },
        { "?x=1=2#frag", { { "x", "1=2" } } },
        { "?bad=%zz%4", { { "bad", "%zz%4" } } },
        { "no-question-mark=1", { { "no-question-mark", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(engine::parseQuery(c.search), c.expected);
    }
}

} // namespace
