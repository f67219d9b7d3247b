// Render checks against reference images: PNG files read and written as RGBA, compared at a tolerance.
// NUMBROOK_UPDATE_REFERENCES=1 in the environment makes the checks write their references instead.
#pragma once

#include "engine/display/geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RgbaImage {
    int width { 0 };
    int height { 0 };
    std::vector<std::uint8_t> pixels;  // Rows top to bottom, four bytes a pixel.

    engine::Color at(int x, int y) const;
    void set(int x, int y, engine::Color c);
};

std::optional<RgbaImage> readPng(const std::string& path);
bool writePng(const std::string& path, const RgbaImage& image);

// How far a picture is from its reference: a pixel differs when any channel is off by more than the tolerance.
struct ImageDifference {
    bool sameSize { false };
    long differing { 0 };
    int worst { 0 };  // The largest channel difference.
    RgbaImage map;    // The reference, faded, with differing pixels in red.
};
ImageDifference compareImages(const RgbaImage& actual, const RgbaImage& reference, int tolerance);

// Per channel, what antialiasing may move between builds of the same libraries.
constexpr int kChannelTolerance = 16;
// One pixel in this many may differ beyond it: a text or a box moved by one pixel differs in far more.
constexpr long kPixelsPerStray = 10000;

bool withinTolerance(const ImageDifference& d, long pixelCount);

// Compares a screenshot with the reference `name`.png in tests/render/. On a mismatch it writes
// `name`.actual.png and `name`.diff.png to the build's render folder and fails.
::testing::AssertionResult matchesReference(const std::string& shot, const std::string& name);

} // namespace testing_support
