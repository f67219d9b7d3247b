// A text object: a string in a font, size and colour, optionally wrapped in a box; it takes no touches or taps.
#pragma once

#include "engine/display/display_object.h"
#include "engine/display/text_layout.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Text : public DisplayObject {
public:
    static std::shared_ptr<Text> create(std::shared_ptr<const TextShaper> shaper, std::string text, TextStyle style)
    {
        return std::shared_ptr<Text>(new Text(std::move(shaper), std::move(text), std::move(style)));
    }
    Kind kind() const override { return Kind::Text; }
    bool takesInput() const override { return false; }

    // The whole string as the app gave it, line breaks included.
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const TextStyle& style() const { return m_style; }
    void setColor(Color color);

    // The box when one was given, else the laid-out extent, in content units.
    Size size() const;
    // The extent of the lines as drawn, in content units; wider or taller than a box it overflows.
    Size inkSize() const;
    // The font size the text is drawn at: the style's, or smaller when it was shrunk to fit its box.
    double drawnSize() const;
    Bounds localBounds() const override;
    const TextLayout& layout() const;
    // Grows on every change that alters what is drawn, so renderers can keep a cache keyed by it.
    std::uint64_t version() const { return m_version; }

protected:
    AccessRole derivedAccessRole() const override { return AccessRole::Text; }
    std::string derivedAccessName() const override { return m_text; }

private:
    Text(std::shared_ptr<const TextShaper> shaper, std::string text, TextStyle style)
        : m_shaper(std::move(shaper)), m_text(std::move(text)), m_style(std::move(style)) {}
    void changed();

    std::shared_ptr<const TextShaper> m_shaper;
    std::string m_text;
    TextStyle m_style;
    mutable bool m_laidOut { false };
    mutable std::uint64_t m_fontGeneration { 0 };
    mutable TextLayout m_layout;
    mutable double m_drawnSize { 0 };
    mutable std::uint64_t m_version { 1 };
};

using TextPtr = std::shared_ptr<Text>;

} // namespace engine
