// The documents folder of the browser build: Emscripten's in-memory file system, mounted on IndexedDB
// before the program starts (documents_pre.js) and written through to it on request.
#pragma once

#include <functional>

namespace engine {

class DocumentsSync {
public:
    static constexpr const char* kFolder = "/documents";

    // Stores every change of the folder in IndexedDB, in one transaction, so a reload finds either
    // all of it or none. onDone(true) runs once it is stored, from the page's event (not the loop's).
    static void persist(std::function<void(bool stored)> onDone);
};

} // namespace engine
