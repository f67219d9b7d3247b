// The pictures that carry an answer's verdict and the controls a pupil aims at stand out from what lies
// around them by at least 3:1 (the WCAG contrast of non-text graphics), measured on screenshots: each is
// shot shown and hidden, and along its outline the colour just inside is set against the colour just
// outside. Sizes of the targets are checked beside them.
#include "tests/support/reference_image.h"
#include "tests/support/test_app.h"

#include "app/screens/scr_exer.h"
#include "app/screens/scr_test.h"
#include "engine/ads/house_ads.h"
#include "engine/display/group.h"
#include "engine/host/runtime.h"
#include "engine/input/key_event.h"
#include "engine/screens/screen_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace std::chrono_literals;
using testing_support::RgbaImage;
using testing_support::TestApp;

double channel(std::uint8_t v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG 2's relative luminance and contrast ratio.
double luminance(engine::Color c)
{
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(engine::Color a, engine::Color b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Along the outline of what differs between `shown` and `hidden` within `area` (pixels): the contrast of
// the pixel 2 inside against the pixel 3 outside, past the antialiased rim, in ascending order.
std::vector<double> outlineContrasts(const RgbaImage& shown, const RgbaImage& hidden, engine::Bounds area)
{
    const auto differs = [&](int x, int y) {
        if (x < area.x || y < area.y || x >= area.x + area.width || y >= area.y + area.height)
            return false;
        const engine::Color a = shown.at(x, y), b = hidden.at(x, y);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
    };
    std::vector<double> out;
    const int steps[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
    for (int y = static_cast<int>(area.y); y < area.y + area.height; ++y)
        for (int x = static_cast<int>(area.x); x < area.x + area.width; ++x) {
            if (!differs(x, y))
                continue;
            for (const auto& d : steps) {
                if (differs(x + d[0], y + d[1]))
                    continue;
                const int ix = x - 2 * d[0], iy = y - 2 * d[1], ox = x + 3 * d[0], oy = y + 3 * d[1];
                if (!differs(ix, iy) || differs(ox, oy) || ox < 0 || oy < 0 || ox >= shown.width || oy >= shown.height)
                    continue;
                out.push_back(contrast(shown.at(ix, iy), shown.at(ox, oy)));
            }
        }
    std::sort(out.begin(), out.end());
    return out;
}

engine::DisplayObject* findObject(engine::Group& group, const std::string& id)
{
    for (const engine::DisplayPtr& child : group.children()) {
        if (child->id() == id)
            return child.get();
        if (child->kind() == engine::Kind::Group)
            if (auto* found = findObject(static_cast<engine::Group&>(*child), id))
                return found;
    }
    return nullptr;
}

engine::DisplayObject* findObject(engine::Stage& stage, const std::string& id)
{
    for (std::size_t i = 0; i < engine::kLayerCount; ++i)
        if (auto* found = findObject(stage.layer(static_cast<engine::Layer>(i)), id))
            return found;
    return nullptr;
}

std::string box(const std::string& letter)
{
    return "images/box_" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])))) + ".png";
}

struct Measured {
    double tenth;   // Nine in ten points of the outline stand out at least this much.
    double median;
    std::size_t points;
};

class ContrastTest : public ::testing::Test {
public:
    std::unique_ptr<TestApp> app;
    testing_support::TempDir dir;

    void enter(const char* button, const char* screen)
    {
        testing_support::TestAppOptions options("iphone-640x960");
        options.epoch = 1700000000;
        options.ads = engine::houseAds(engine::HouseAdsMode::Fail);
        options.settings.serverUrl = "";
        app = std::make_unique<TestApp>(options);
        app->advance(500ms);
        ASSERT_TRUE(app->tapImage(button));
        app->advance(500ms);
        m_screen = screen;
    }
    std::string answer()
    {
        const auto* s = dynamic_cast<const app::QuizScreen*>(app->runtime().screens().find(m_screen));
        return std::string(s->quiz().question(static_cast<std::size_t>(s->quiz().queryNo() - 1)).answer());
    }
    RgbaImage shot(const std::string& name)
    {
        const std::string path = dir.path() + "/" + name + ".png";
        EXPECT_TRUE(app->harness().shot(path));
        auto image = testing_support::readPng(path);
        EXPECT_TRUE(image);
        return image ? *image : RgbaImage {};
    }
    // The object `id` shot as it is, then with `hide` done, around its bounds.
    Measured measure(const std::string& id, const std::function<void()>& hide)
    {
        const auto bounds = app->harness().findId(id);
        EXPECT_TRUE(bounds) << id;
        if (!bounds)
            return {};
        const RgbaImage shown = shot(id + "-shown");
        hide();
        const RgbaImage hidden = shot(id + "-hidden");
        const double scale = shown.width / app->main().globals().W;
        const engine::Bounds area { (bounds->x - 6) * scale, (bounds->y - 6) * scale, (bounds->width + 12) * scale,
                                    (bounds->height + 12) * scale };
        const std::vector<double> c = outlineContrasts(shown, hidden, area);
        EXPECT_GT(c.size(), 40u) << id << ": too little outline to judge";
        if (c.empty())
            return {};
        const Measured m { c[c.size() / 10], c[c.size() / 2], c.size() };
        std::printf("%s on %s: outline contrast %.2f:1 for nine points in ten, median %.2f:1 (%zu points)\n", id.c_str(),
                    m_screen, m.tenth, m.median, m.points);
        return m;
    }
    std::function<void()> hider(const std::string& id)
    {
        return [this, id] {
            engine::DisplayObject* o = findObject(app->runtime().stage(), id);
            ASSERT_NE(o, nullptr);
            o->setVisible(false);
        };
    }

private:
    const char* m_screen { "" };
};

constexpr double kAtLeast = 3.0;

TEST_F(ContrastTest, TheLargeTickAndCrossStandOutFromBothScreensBackgrounds)
{
    for (const auto& [button, screen] : { std::pair { "button/btn_exec.png", app::ScrExer::kName },
                                          std::pair { "button/btn_test.png", app::ScrTest::kName } }) {
        SCOPED_TRACE(screen);
        enter(button, screen);
        ASSERT_TRUE(app->tapImage(box(answer())));
        EXPECT_GE(measure("btn_yes", hider("btn_yes")).tenth, kAtLeast);
        ASSERT_TRUE(app->tapText("Next"));
        // A wrong answer on the upper row's box, so that the right box's ring is not beside the cross.
        for (int i = 0; i < 14 && (answer() == "A" || answer() == "B"); ++i)
            ASSERT_TRUE(app->tapText("Next"));
        ASSERT_TRUE(app->tapImage(box("A")));
        EXPECT_GE(measure("btn_no", hider("btn_no")).tenth, kAtLeast);
        EXPECT_GE(measure("right_box", hider("right_box")).tenth, kAtLeast);
    }
}

TEST_F(ContrastTest, TheSpeakerIsAFingersTargetAndStandsOutFromThePanel)
{
    enter("button/btn_exec.png", app::ScrExer::kName);
    const auto speaker = app->harness().findId("speaker");
    ASSERT_TRUE(speaker);
    EXPECT_GE(speaker->width, 44);
    EXPECT_GE(speaker->height, 44);
    EXPECT_GE(measure("speaker", hider("speaker")).tenth, kAtLeast);
}

TEST_F(ContrastTest, TheFocusRingStandsOutFromTheBackgroundAndFromBoxCsOrangeBorder)
{
    for (const auto& [button, screen] : { std::pair { "button/btn_exec.png", app::ScrExer::kName },
                                          std::pair { "button/btn_test.png", app::ScrTest::kName } }) {
        SCOPED_TRACE(screen);
        enter(button, screen);
        const auto c = app->harness().findImage(box("C"));
        ASSERT_TRUE(c);
        for (int i = 0; i < 10; ++i) {
            app->harness().key(engine::Key::Tab);
            const auto ring = app->harness().findId("focus-ring");
            if (ring && std::abs(ring->centre().x - c->centre().x) < 0.5 && std::abs(ring->centre().y - c->centre().y) < 0.5)
                break;
        }
        const auto ring = app->harness().findId("focus-ring");
        ASSERT_TRUE(ring);
        ASSERT_NEAR(ring->centre().y, c->centre().y, 0.5);
        // A touch on the bare background takes the ring away, as a finger does.
        const Measured m = measure("focus-ring", [&] { app->harness().tap(4, c->centre().y); });
        EXPECT_GE(m.tenth, kAtLeast);
        EXPECT_FALSE(app->harness().findId("focus-ring"));
    }
}

} // namespace
