// Walks the shown display objects and describes each.
#include "engine/host/shown_objects.h"

#include "engine/access/access_node.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"

namespace engine {

// The records follow the order of the stage's walk. Alpha and layer come from that walk, the
// remaining fields from the object itself.
std::vector<nlohmann::json> shownObjects(const Stage& stage)
{
    static const char* const kinds[] = { "group", "image", "text", "rect" };
    std::vector<nlohmann::json> out;
    stage.forEachShown([&](const DisplayObject& o, Layer layer, double alpha) {
        nlohmann::json j;
        // Indexed by the numeric value of Kind, so the names must keep the enum's order, and a new
        // kind needs a name here or the read runs past the table.
        j["kind"] = kinds[static_cast<int>(o.kind())];
        if (o.kind() == Kind::Text)
            j["text"] = static_cast<const Text&>(o).text();
        if (o.kind() == Kind::Image)
            j["image"] = static_cast<const Image&>(o).file();
        const Bounds b = o.contentBounds();
        j["x"] = b.x;
        j["y"] = b.y;
        j["width"] = b.width;
        j["height"] = b.height;
        j["alpha"] = alpha;
        j["layer"] = layerName(layer);
        if (o.kind() == Kind::Text) {
            const auto& text = static_cast<const Text&>(o);
            const Size ink = text.inkSize();
            j["size"] = text.drawnSize();
            j["inkWidth"] = ink.width;
            j["inkHeight"] = ink.height;
        }
        // The key is left out when there is no id, as are role and name without an access role, so
        // readers must test for them.
        if (!o.id().empty())
            j["id"] = o.id();
        if (o.accessRole() != AccessRole::None) {
            j["role"] = accessRoleName(o.accessRole());
            j["name"] = o.accessName();
        }
        out.push_back(std::move(j));
    });
    return out;
}

} // namespace engine
