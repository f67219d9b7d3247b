// Groups: what a group may hold.
#include "engine/display/group.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Group, AGroupCannotHoldItselfOrAGroupThatHoldsIt)
{
    auto outer = Group::create();
    auto inner = Group::create();
    outer->insert(inner);
    inner->insert(outer);
    inner->insert(inner);
    EXPECT_EQ(inner->numChildren(), 0u);
    EXPECT_EQ(outer->parent(), nullptr);
}

} // namespace
} // namespace engine
