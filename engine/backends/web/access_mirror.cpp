// The tree as JSON for the page, in canvas pixels, through the script library's numbrook_access_* functions.
#include "engine/backends/web/access_mirror.h"

#include "engine/access/access_tree.h"
#include "engine/display/content_area.h"

#include <nlohmann/json.hpp>

extern "C" {
void numbrook_access_install();
void numbrook_access_mirror(const char* json, double focused);
void numbrook_access_announce(const char* text);
}

namespace engine {

AccessMirror::AccessMirror()
{
    numbrook_access_install();
}

void AccessMirror::update(AccessTree& tree, const ContentArea& content)
{
    if (!m_mirrored || tree.version() != m_version) {
        m_mirrored = true;
        m_version = tree.version();
        nlohmann::json nodes = nlohmann::json::array();
        for (const AccessNode& n : tree.nodes()) {
            const PixelRect r = content.toPixels(n.bounds);
            nodes.push_back({ { "key", n.key },
                              { "role", accessRoleName(n.role) },
                              { "name", n.name },
                              { "parent", n.parent },
                              { "rect", { r.x, r.y, r.width, r.height } } });
        }
        // A name cut inside a character must not stop the mirror.
        numbrook_access_mirror(nodes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(), static_cast<double>(tree.focused()));
    }
    for (const std::string& line : tree.takeAnnouncements())
        numbrook_access_announce(line.c_str());
}

} // namespace engine
