// Which file stands for a picture: its PNG variants first, else its SVG source, with the size the SVG's
// root element gives.
#include "engine/display/image_files.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

TEST(ImageFiles, APictureWithoutPngsIsItsSvgSourceAtTheSizeItsRootGives)
{
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/button");
    std::ofstream(dir.path() + "/button/ok.svg")
        << R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="220" height="50px" viewBox="0 0 220 50"></svg>)";
    std::ofstream(dir.path() + "/button/odd.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="50"></svg>)";
    const Storage storage(dir.path(), dir.path());
    const ContentArea content(1170, 2532, 320, 568);
    const ImageFiles images(storage, content);

    EXPECT_EQ(images.resolve("button/ok.png"), dir.path() + "/button/ok.svg");
    const auto size = images.naturalSize("button/ok.png");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 220);
    EXPECT_EQ(size->height, 50);
    // A size in any other unit is no size; a picture with neither file is none.
    EXPECT_FALSE(images.naturalSize("button/odd.png"));
    EXPECT_FALSE(images.resolve("button/none.png"));
    EXPECT_FALSE(images.resolve("button/ok.jpg"));
}

TEST(ImageFiles, APngVariantIsTakenBeforeTheSvgSource)
{
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/yes@2x.png") << "not read here";
    std::ofstream(dir.path() + "/yes.svg") << R"(<svg width="60" height="60"></svg>)";
    const Storage storage(dir.path(), dir.path());
    const ContentArea content(1170, 2532, 320, 568);
    const ImageFiles images(storage, content);
    EXPECT_EQ(images.resolve("yes.png"), dir.path() + "/yes@2x.png");
}

} // namespace
} // namespace engine
