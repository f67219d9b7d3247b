// The browser page the app runs in: what it tells about the device and the address, and the few
// things the engine asks of it (fitting the canvas, the band colour, waking on input, automation).
#pragma once

#include "engine/device/browser_device.h"
#include "engine/display/geometry.h"
#include "engine/net/url_query.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace page {

BrowserFacts facts();
// The address's query parameters in order, decoded; a parameter without "=" has an empty value.
QueryParameters query();
// Scheme, host and port of the page, for example "http://127.0.0.1:8080".
std::string origin();
// Scales the canvas to the window, centred, now and on every resize or rotation.
void fitCanvas();
// The colour of the bands around the canvas.
void setBackground(Color color);
// A named mark on the page's performance timeline.
void mark(const std::string& name);
// Input on the page calls `numbrook_wake`, so that a sleeping loop takes it.
void listenForInput();
// Fetches `address` (relative to the page) into the file `path`; onDone(true) once it is written,
// onDone(false) when it could not be fetched (reported on the console), from the page's event.
void fetchFile(const std::string& address, const std::string& path, std::function<void(bool written)> onDone);
// Defines window.numbrook: dump() calls `numbrook_dump`, toPage(x, y) `numbrook_content_to_screen`.
void installAutomation();

} // namespace page

} // namespace engine
