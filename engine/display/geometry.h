// Points, sizes, boxes and colours in content units.
#pragma once

#include <cstdint>

namespace engine {

// Plain value types passed between layout, input and drawing; a default Color is opaque black.
struct Point {
    double x { 0 };
    double y { 0 };
};

struct Size {
    double width { 0 };
    double height { 0 };
};

struct Bounds {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };

    // All four edges count as inside, so boxes that touch share their common edge and a 0 × 0 box
    // contains its own corner.
    bool contains(Point p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Point centre() const { return { x + width / 2, y + height / 2 }; }
};

struct Color {
    std::uint8_t r { 0 };
    std::uint8_t g { 0 };
    std::uint8_t b { 0 };
    std::uint8_t a { 255 };

    // Out-of-range channels are clamped instead of wrapping: 300 becomes 255 and -5 becomes 0.
    static constexpr Color rgb(int r, int g, int b, int a = 255)
    {
        return { clamp(r), clamp(g), clamp(b), clamp(a) };
    }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

private:
    static constexpr std::uint8_t clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
};

} // namespace engine
