// UTF-8 decoding: broken bytes become replacement characters and decoding goes on.
#include "engine/display/utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf8, BrokenBytesBecomeReplacementCharacters)
{
    const auto cps = decodeUtf8("a\xE2\x88\x92\xFF" "b\xC3");
    ASSERT_EQ(cps.size(), 5u);
    EXPECT_EQ(cps[1].value, U'\u2212');
    EXPECT_EQ(cps[2].value, U'\uFFFD');
    EXPECT_EQ(cps[3].value, U'b');
    EXPECT_EQ(cps[4].value, U'\uFFFD');
}

} // namespace
} // namespace engine
