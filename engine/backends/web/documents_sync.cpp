// Pending write-throughs by id; the script library reports each through numbrook_documents_persisted.
#include "engine/backends/web/documents_sync.h"

#include <emscripten/emscripten.h>

#include <map>

extern "C" void numbrook_documents_persist(int id);

namespace engine {

namespace {
std::map<int, std::function<void(bool)>>& pending()
{
    static std::map<int, std::function<void(bool)>> map;
    return map;
}
} // namespace

void DocumentsSync::persist(std::function<void(bool stored)> onDone)
{
    static int nextId = 0;
    const int id = ++nextId;
    pending().emplace(id, std::move(onDone));
    numbrook_documents_persist(id);
}

} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void numbrook_documents_persisted(int id, int stored)
{
    auto& map = engine::pending();
    const auto it = map.find(id);
    if (it == map.end())
        return;
    auto onDone = std::move(it->second);
    map.erase(it);
    if (onDone)
        onDone(stored != 0);
}
