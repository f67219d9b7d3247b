// The numbrook program's options: the four modes of the desktop ad network (live when not given), how much
// is read aloud (tap when not given), the question server's address, and what each refuses; the help's
// list of script commands.
#include "app/command_line.h"
#include "engine/host/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Each row is parsed on its own, and a refused row must also leave an error that names the option.
// The mode in refused rows is only a filler and is not compared.
TEST(CommandLine, TheAdsOptionChoosesTheNetworksModeAndRefusesOthers)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        engine::HouseAdsMode mode;
    };
    // The row with no arguments pins the default. The row with three options checks that the mode
    // is found between others, and the last three cover a missing value, wrong case and an unknown
    // word.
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
        // Fresh for each row, so a mode set by the row before cannot pass for this row's result or
        // for the default.
        app::CommandLine cl;
        std::string error;
        EXPECT_EQ(app::parseCommandLine(c.args, cl, error), c.ok);
        if (c.ok)
            EXPECT_EQ(cl.ads, c.mode);
        else
            EXPECT_NE(error.find("--ads"), std::string::npos);
    }
    EXPECT_NE(app::helpText(engine::scriptCommandForms()).find("--ads MODE"), std::string::npos);
}

TEST(CommandLine, TheReadAloudOptionChoosesHowMuchIsReadTapWhenNotGiven)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        app::ReadAloud mode;
    };
    // An empty value and a missing one are separate rows: the first has an argument after the
    // option, the second has none.
    const Case cases[] = {
        { {}, true, app::ReadAloud::Tap },
        { { "--read-aloud", "auto" }, true, app::ReadAloud::Auto },
        { { "--read-aloud", "tap" }, true, app::ReadAloud::Tap },
        { { "--read-aloud", "off" }, true, app::ReadAloud::Off },
        { { "--read-aloud", "Auto" }, false, {} },
        { { "--read-aloud", "" }, false, {} },
        { { "--read-aloud" }, false, {} },
    };
    for (const Case& c : cases) {
        // Calling back() on an empty vector is undefined, so the row without arguments is traced
        // as "none"; the second row is traced as "auto".
        SCOPED_TRACE(c.args.empty() ? std::string("none") : c.args.back());
        app::CommandLine cl;
        std::string error;
        EXPECT_EQ(app::parseCommandLine(c.args, cl, error), c.ok);
        if (c.ok)
            EXPECT_EQ(cl.settings.readAloud, c.mode);
        else
            EXPECT_NE(error.find("--read-aloud"), std::string::npos) << error;
    }
    EXPECT_NE(app::helpText(engine::scriptCommandForms()).find("--read-aloud MODE"), std::string::npos);
}

TEST(CommandLine, TheServerOptionTakesOnlyWebAddresses)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string serverUrl;
    };
    const std::vector<Case> cases = {
        { {}, true, app::defaultServerUrl() },
        { { "--server", "http://127.0.0.1:9000" }, true, "http://127.0.0.1:9000" },
        { { "--server", "https://q.example" }, true, "https://q.example" },
        { { "--server", "file:///etc/passwd" }, false, "" },
        { { "--server", "127.0.0.1:9000" }, false, "" },
        { { "--server" }, false, "" },
    };
    for (const auto& c : cases) {
        app::CommandLine cl;
        std::string error;
        EXPECT_EQ(app::parseCommandLine(c.args, cl, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(cl.settings.serverUrl, c.serverUrl);
        }
    }
    EXPECT_NE(app::helpText(engine::scriptCommandForms()).find("--server URL"), std::string::npos);
}

TEST(CommandLine, TheHelpListsEveryScriptCommandTheRunnerPlays)
{
    const std::vector<std::string> forms = engine::scriptCommandForms();
    // Stops here on a short list, since with an empty one the loop below would check nothing and
    // still pass.
    ASSERT_GE(forms.size(), 20u);
    EXPECT_NE(std::find(forms.begin(), forms.end(), "key NAME"), forms.end());
    // Each form must appear unbroken, so the help may wrap between forms but not inside one such
    // as "key NAME".
    const std::string help = app::helpText(forms);
    for (const std::string& form : forms)
        EXPECT_NE(help.find(form), std::string::npos) << form;
    // Wrapped for a terminal.
    ASSERT_NE(help.find("Script lines: "), std::string::npos);
    // With the label absent, substr would throw, hence the ASSERT before it. Every line from the
    // label to the end of the help is measured, without its newline.
    std::istringstream lines(help.substr(help.find("Script lines: ")));
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 100u) << line;
}

} // namespace
