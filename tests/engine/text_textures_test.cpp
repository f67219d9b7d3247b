// The SDL renderer's textures of texts: kept per text object and version, so a changed text is never drawn
// from its old texture, and let go once their text is gone, so they cannot pile up.
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "tests/support/bare_harness.h"
#include "tests/support/reference_image.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class TextTexturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = testing_support::bareHarness("iphone-640x1136", { 320, 568 });
        renderer = dynamic_cast<engine::SdlRenderer*>(&h->runtime().backend().renderer());
        ASSERT_NE(renderer, nullptr);
        h->runtime().stage().setBackground(engine::Color::rgb(255, 255, 255));
        h->runtime().drawFrame();
        kept = renderer->cachedTexts();  // The status bar's clock.
    }
    engine::TextPtr place(const std::string& s, engine::Color colour = engine::Color::rgb(0, 0, 0))
    {
        auto text = h->runtime().display().newText(s, engine::kSystemFont, 60, colour);
        text->setPosition(160, 284);
        screen().insert(text);
        return text;
    }
    engine::Group& screen() { return h->runtime().stage().layer(engine::Layer::Screens); }
    testing_support::RgbaImage shot(const std::string& name)
    {
        const std::string path = dir.path() + "/" + name + ".png";
        EXPECT_TRUE(h->shot(path));
        return testing_support::readPng(path).value_or(testing_support::RgbaImage {});
    }
    static long differing(const testing_support::RgbaImage& a, const testing_support::RgbaImage& b)
    {
        const auto d = testing_support::compareImages(a, b, 0);
        return d.sameSize ? d.differing : -1;
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Harness> h;
    engine::SdlRenderer* renderer { nullptr };
    std::size_t kept { 0 };
};

TEST_F(TextTexturesTest, AChangedTextLooksAsAFreshTextWithTheSameContent)
{
    struct Change {
        const char* what;
        std::function<void(engine::Text&)> apply;
        std::string freshText;
        engine::Color freshColour;
    };
    const std::vector<Change> changes = {
        { "a new string", [](engine::Text& t) { t.setText("7"); }, "7", engine::Color::rgb(0, 0, 0) },
        { "a new colour", [](engine::Text& t) { t.setColor(engine::Color::rgb(220, 30, 30)); }, "1",
          engine::Color::rgb(220, 30, 30) },
        { "changed and changed back", [](engine::Text& t) { t.setText("7");
            t.setText("1"); }, "1",
          engine::Color::rgb(0, 0, 0) },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        auto text = place("1");
        const auto before = shot("before");
        c.apply(*text);
        const auto changed = shot("changed");
        EXPECT_EQ(renderer->cachedTexts(), kept + 1) << "one texture for one text";
        text->removeSelf();
        text.reset();
        auto fresh = place(c.freshText, c.freshColour);
        EXPECT_EQ(differing(changed, shot("fresh")), 0);
        const bool looksTheSame = c.freshText == "1" && c.freshColour == engine::Color::rgb(0, 0, 0);
        EXPECT_EQ(differing(changed, before) > 100, !looksTheSame) << "a change shows, and only a change";
        fresh->removeSelf();
    }
}

TEST_F(TextTexturesTest, TexturesGoWithTheirTextsAndANewTextIsNeverDrawnFromAnOldOnesTexture)
{
    for (int i = 0; i < 200; ++i) {
        auto text = place(std::to_string(i));
        h->runtime().drawFrame();
        text->removeSelf();
    }
    h->runtime().drawFrame();
    EXPECT_EQ(renderer->cachedTexts(), kept) << "no texture outlives its text";

    // One text dropped and another made before a frame has let go of the first one's texture: the new one
    // may take the same address and the same version, and must still show its own string.
    auto old = place("1");
    h->runtime().drawFrame();
    old->removeSelf();
    old.reset();
    auto replacement = place("7");
    const auto shown = shot("replacement");
    replacement->removeSelf();
    replacement.reset();
    auto fresh = place("7");
    EXPECT_EQ(differing(shown, shot("fresh")), 0);
}

} // namespace
