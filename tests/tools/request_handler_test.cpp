// The question server's answers as a pure function of the request: routing, the query's decoding and
// checks, and what every refusal carries. No sockets: the server program's own tests cover those.
#include "tools/server/question_bank.h"
#include "tools/server/request_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kBankDir = std::string(NUMBROOK_SOURCE_DIR) + "/tools/server/bank";
const std::string kPath = "/quizdepot/php/getcourses.php";

// Gives the first header with exactly this name, or "" if there is none, so comparing with ""
// checks that a header is absent.
std::string header(const server::Response& r, const std::string& name)
{
    for (const auto& [n, v] : r.headers)
        if (n == name)
            return v;
    return "";
}

// Asks the handler directly and checks status, headers and body together, then repeats each GET as
// HEAD.
TEST(RequestHandler, AnswersEachRequestByItsMethodPathAndQuery)
{
    std::vector<std::string> problems;
    const auto bank = server::QuestionBank::load(kBankDir, problems);
    ASSERT_TRUE(bank);
    // The null pointer means no site folder, so the bank's path is the only one that can be found
    // and "/" is 404.
    const server::RequestHandler handler(*bank, nullptr);
    struct Case {
        std::string method;
        std::string target;
        int status;
    };
    // Names and values are decoded before they are compared, so gr%61de is grade and %31 is 1. A
    // plus decodes to a space, which makes "1+" a malformed value and 400. Values must match
    // exactly: 01 and m are well formed but name no bank, so 404. Empty or unknown parts, as in
    // "&&x", are ignored. The padding of 8200 characters makes the target too long, 414. Methods
    // are case-sensitive, so "get" is 405.
    const std::vector<Case> cases = {
        { "GET", kPath + "?grade=1&subject=M", 200 },
        { "GET", kPath + "?subject=M&grade=1", 200 },
        { "GET", kPath + "?grade=%31&subject=%4d", 200 },
        { "GET", kPath + "?gr%61de=1&subject=M", 200 },
        { "GET", "/quizdepot/php/getcourses%2ephp?grade=1&subject=M", 200 },
        { "GET", "http://questions.example" + kPath + "?grade=1&subject=M", 200 },
        { "GET", kPath + "?grade=1&subject=M&&x", 200 },
        { "GET", kPath + "?grade=1&subject=m", 404 },
        { "GET", kPath + "?grade=01&subject=M", 404 },
        { "GET", kPath + "?grade=1+&subject=M", 400 },
        { "GET", kPath + "?grade=1&subject=M&grade=1", 400 },
        { "GET", kPath + "?grade&subject=M", 400 },
        { "GET", kPath + "?grade=%zz&subject=M", 400 },
        { "GET", kPath + "?grade=1%00&subject=M", 400 },
        { "GET", kPath + "?grade=1&subject=M%", 400 },
        { "GET", kPath + "%00?grade=1&subject=M", 400 },
        // One rule for the whole target: a malformed escape is refused wherever it is.
        { "GET", kPath + "?grade=1&x=%zz&subject=M", 400 },
        { "GET", kPath + "?grade=1&subject=M&x=%", 400 },
        { "GET", kPath + "?grade=1&subject=M&%g1=1", 400 },
        { "GET", "http://questions%zz.example" + kPath + "?grade=1&subject=M", 400 },
        { "GET", "http://%" + kPath + "?grade=1&subject=M", 400 },
        { "HEAD", kPath + "?grade=1&subject=M", 200 },
        { "HEAD", kPath + "?grade=1", 400 },
        { "GET", kPath + "/?grade=1&subject=M", 404 },
        { "GET", "/QUIZDEPOT/php/getcourses.php?grade=1&subject=M", 404 },
        { "GET", "/", 404 },
        { "GET", "*", 400 },
        { "GET", kPath + "?grade=1&subject=M&pad=" + std::string(8200, 'x'), 414 },
        { "POST", kPath + "?grade=1&subject=M", 405 },
        { "get", kPath + "?grade=1&subject=M", 405 },
        { "", kPath + "?grade=1&subject=M", 405 },
    };
    const std::string bankText = bank->find("1", "M")->text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target.substr(0, 120));
        const server::Response r = handler.answer({ c.method, c.target, { { "Host", "x" } } });
        EXPECT_EQ(r.status, c.status);
        // No site is served here, so no answer may point to a file.
        EXPECT_TRUE(r.file.empty());
        if (c.status == 200) {
            // The bank comes in sharedBody, while the text of a refusal comes in body.
            EXPECT_EQ(std::string(r.sharedBody), bankText);
            EXPECT_EQ(header(r, "Content-Type"), "application/json");
        } else {
            // Every refusal says why in one line of plain text, and never carries the bank.
            EXPECT_TRUE(r.sharedBody.empty());
            EXPECT_EQ(header(r, "Content-Type"), "text/plain; charset=utf-8");
            ASSERT_FALSE(r.body.empty());
            // The first line end must be the last character, which makes the text one line, ended
            // properly.
            EXPECT_EQ(r.body.find('\n'), r.body.size() - 1) << r.body;
        }
        // The header must be there for 405 and absent for every other status.
        EXPECT_EQ(header(r, "Allow"), c.status == 405 ? "GET, HEAD" : "");
        // HEAD is answered as GET; leaving out the body is the connection's part.
        if (c.method == "GET") {
            const server::Response head = handler.answer({ "HEAD", c.target, { { "Host", "x" } } });
            EXPECT_EQ(head.status, r.status);
            EXPECT_EQ(head.headers, r.headers);
            EXPECT_EQ(head.body, r.body);
            // Compares the addresses, not the text: both answers must refer to the same bytes
            // instead of each holding a copy of the bank.
            EXPECT_EQ(head.sharedBody.data(), r.sharedBody.data());
        }
    }
}

// Covers the decoder alone, which the query and the path both depend on.
TEST(RequestHandler, PercentDecodingTakesOnlyWholeEscapes)
{
    struct Case {
        std::string in;
        bool plusIsSpace;
        bool ok;
        std::string out;
    };
    // Decoding is done once: %252e becomes %2e and not a dot. A plus turns into a space only when
    // asked for. %00 is a valid escape here, and refusing the NUL is left to the caller. Its
    // expected text is built with a length, as a literal would end at the NUL and be empty.
    const std::vector<Case> cases = {
        { "a%20b", false, true, "a b" },
        { "a+b", false, true, "a+b" },
        { "a+b", true, true, "a b" },
        { "%2e%2E", false, true, ".." },
        { "%00", false, true, std::string(1, '\0') },
        { "%", false, false, "" },
        { "%4", false, false, "" },
        { "%g0", false, false, "" },
        { "100%", false, false, "" },
        { "%252e", false, true, "%2e" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_EQ(server::percentDecode(c.in, out, c.plusIsSpace), c.ok);
        // After a failure the content of out is not part of the contract, so it is not looked at.
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

} // namespace
