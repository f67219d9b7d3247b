// Pending write-throughs by id; the script library reports each through numbrook_documents_persisted.
#include "engine/backends/web/documents_sync.h"

#include "engine/backends/web/page_callbacks.h"

#include <emscripten/emscripten.h>

extern "C" void numbrook_documents_persist(int id);

namespace engine {

namespace {
page::PageCallbacks<bool>& pending()
{
    static page::PageCallbacks<bool> callbacks;
    return callbacks;
}
} // namespace

void DocumentsSync::persist(std::function<void(bool stored)> onDone)
{
    numbrook_documents_persist(pending().add(std::move(onDone)));
}

} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void numbrook_documents_persisted(int id, int stored)
{
    engine::pending().answer(id, stored != 0);
}
