// The pictures of the browser build: their SVG sources, decoded by the browser once and drawn by it at
// exactly the pixel size each is shown at, instead of PNG files at fixed scales.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine::page {

// Decodes every SVG file under `dir`; onDone runs when all are ready (or have failed, each reported once),
// from the page's event.
void decodePictures(const std::string& dir, std::function<void()> onDone);

// A picture decodePictures made ready, drawn at width × height into `rgba` (width × height × 4 bytes, row
// after row, every byte written); false when it was not decoded.
bool rasterisePicture(const std::string& path, int width, int height, std::uint8_t* rgba);

// The same picture drawn by the browser straight into the texture bound to the page's WebGL context;
// false without WebGL or when the picture was not decoded.
bool uploadPicture(const std::string& path, int width, int height);

} // namespace engine::page
