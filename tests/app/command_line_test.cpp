// The --ads option: the four modes of the desktop ad network, live when not given, and refusals.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineAds, ChoosesTheNetworksModeAndRefusesOthers)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        engine::HouseAdsMode mode;
    };
    const Case cases[] = {
        { {}, true, engine::HouseAdsMode::Live },
        { { "--ads", "live" }, true, engine::HouseAdsMode::Live },
        { { "--ads", "fail" }, true, engine::HouseAdsMode::Fail },
        { { "--ads", "slow" }, true, engine::HouseAdsMode::Slow },
        { { "--ads", "off" }, true, engine::HouseAdsMode::Off },
        { { "--headless", "--ads", "off", "--epoch", "5" }, true, engine::HouseAdsMode::Off },
        { { "--ads" }, false, {} },
        { { "--ads", "Live" }, false, {} },
        { { "--ads", "none" }, false, {} },
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        app::CommandLine cl;
        std::string error;
        EXPECT_EQ(app::parseCommandLine(c.args, cl, error), c.ok);
        if (c.ok)
            EXPECT_EQ(cl.ads, c.mode);
        else
            EXPECT_NE(error.find("--ads"), std::string::npos);
    }
    EXPECT_NE(app::helpText().find("--ads MODE"), std::string::npos);
}

} // namespace
