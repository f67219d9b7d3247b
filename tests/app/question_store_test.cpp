// The question store: load, the shipped copy, and a rewrite that is all or nothing.
#include "app/bank/question_store.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace app {
namespace {

using testing_support::TestApp;

TEST(QuestionStore, LoadDecodesTheWorkingCopyAndSaysNothingForABrokenOne)
{
    TestApp t;
    const QuestionStore& store = t.main().store();
    const auto list = store.load();
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->is_array());
    EXPECT_EQ(*list, *store.loadShipped());
    std::ofstream(t.documentsDir() + "/p1maths.json", std::ios::trunc) << "[{\"question_en\": ";
    EXPECT_FALSE(store.load().has_value());
    std::filesystem::remove(t.documentsDir() + "/p1maths.json");
    EXPECT_FALSE(store.load().has_value());
}

TEST(QuestionStore, RewriteWritesTheEncodingOfTheListAndKeepsExtraFields)
{
    TestApp t;
    const nlohmann::json list = nlohmann::json::parse(
        R"([{"question_en":"2 + 2?","answer":"B","choicea":3,"choiceb":4,"choicec":"five","choiced":0.5,"hint":"count"}])");
    ASSERT_TRUE(t.main().store().rewrite(list));
    EXPECT_EQ(nlohmann::json::parse(testing_support::readWhole(t.documentsDir() + "/p1maths.json")), list);
    EXPECT_EQ(*t.main().store().load(), list);
}

TEST(QuestionStore, ARewriteThatCannotWriteLeavesTheWorkingCopyAsItWas)
{
    TestApp t;
    const std::string before = testing_support::readWhole(t.documentsDir() + "/p1maths.json");
    std::filesystem::create_directory(t.documentsDir() + "/p1maths.json.tmp");
    EXPECT_FALSE(t.main().store().rewrite(nlohmann::json::array({ 1, 2 })));
    EXPECT_EQ(testing_support::readWhole(t.documentsDir() + "/p1maths.json"), before);
}

} // namespace
} // namespace app
