// The browser's side of the accessibility tree: it hands the tree to access_mirror.js, which keeps real
// elements over the canvas for screen readers, and gives it what the live region is to say.
#pragma once

#include <cstdint>

namespace engine {

class AccessTree;
class ContentArea;

class AccessMirror {
public:
    // Builds the page's main landmark and live region, and listens there for activations and focus.
    AccessMirror();
    // Mirrors the tree when it changed since the last call, and says what it gives to be said; does nothing
    // (no work on the page) otherwise.
    void update(AccessTree& tree, const ContentArea& content);

private:
    std::uint64_t m_version { 0 };
    bool m_mirrored { false };
};

} // namespace engine
