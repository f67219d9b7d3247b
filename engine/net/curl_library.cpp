// dlopen of the system's libcurl, checked for the version whose options the client sets.
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

namespace {

// CURLOPT_QUICK_EXIT, the newest option the client sets.
constexpr unsigned kOldestVersion = CURL_VERSION_BITS(7, 87, 0);

// The cast takes its type from the member passed as out, because dlsym returns an untyped pointer;
// a name paired with the wrong member would still compile. A missing symbol returns false and so
// ends the && chain in load(), which leaves error naming the first function that was not found.
template <typename Function>
bool resolve(void* handle, const char* name, Function& out, std::string& error)
{
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (!out)
        error = std::string("libcurl lacks ") + name;
    return out != nullptr;
}

// The function pointers are fit for use only when ok is true; otherwise error holds the reason and
// some pointers may be null.
struct Loaded {
    CurlLibrary library {};
    std::string error;
    bool ok { false };
};

Loaded load()
{
    Loaded l;
    // Local symbols: nothing else in the process is offered this library's names.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() may return null, and building a std::string from a null pointer is undefined,
        // hence the fallback text.
        const char* why = dlerror();
        l.error = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown reason");
        return l;
    }
    CurlLibrary& c = l.library;
    const bool all = resolve(handle, "curl_global_init", c.global_init, l.error) &&
                     resolve(handle, "curl_version_info", c.version_info, l.error) &&
                     resolve(handle, "curl_easy_init", c.easy_init, l.error) &&
                     resolve(handle, "curl_easy_setopt", c.easy_setopt, l.error) &&
                     resolve(handle, "curl_easy_getinfo", c.easy_getinfo, l.error) &&
                     resolve(handle, "curl_easy_cleanup", c.easy_cleanup, l.error) &&
                     resolve(handle, "curl_easy_strerror", c.easy_strerror, l.error) &&
                     resolve(handle, "curl_multi_init", c.multi_init, l.error) &&
                     resolve(handle, "curl_multi_add_handle", c.multi_add_handle, l.error) &&
                     resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle, l.error) &&
                     resolve(handle, "curl_multi_perform", c.multi_perform, l.error) &&
                     resolve(handle, "curl_multi_poll", c.multi_poll, l.error) &&
                     resolve(handle, "curl_multi_wakeup", c.multi_wakeup, l.error) &&
                     resolve(handle, "curl_multi_info_read", c.multi_info_read, l.error) &&
                     resolve(handle, "curl_multi_cleanup", c.multi_cleanup, l.error);
    // Never unloaded: libcurl and its TLS library keep process-wide state.
    if (!all)
        return l;
    // The version number packs one byte per part, so a plain integer comparison orders releases:
    // 7.87.0 is 0x075700 and 7.88.1 is 0x075801. An older library is turned away before it is
    // initialised.
    const curl_version_info_data* info = c.version_info(CURLVERSION_NOW);
    if (!info || info->version_num < kOldestVersion) {
        l.error = std::string("libcurl ") + (info ? info->version : "of unknown version") + " is older than 7.87.0";
        return l;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = "libcurl cannot be initialised";
        return l;
    }
    l.ok = true;
    return l;
}

} // namespace

const CurlLibrary* CurlLibrary::get(std::string& error)
{
    static std::once_flag once;
    static Loaded loaded;
    // Threads that arrive during the first load wait here until it is over; after that loaded is
    // just read, so it needs no lock. A failed result is kept too: later calls do not try again
    // and report the same error.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok)
        error = loaded.error;
    // Points into the static above, so the caller must not free it.
    return loaded.ok ? &loaded.library : nullptr;
}

} // namespace engine
