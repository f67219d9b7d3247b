// The page's facts and services, through the script library's numbrook_page_* functions.
#include "engine/backends/web/page.h"

#include "engine/backends/web/page_callbacks.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

extern "C" {
void numbrook_page_facts(double* width, double* height, double* ratio, int* touchPoints);
// The caller owns the returned buffer and releases it with free.
char* numbrook_page_string(int which);
void numbrook_page_fit();
void numbrook_page_set_background(int r, int g, int b);
void numbrook_page_mark(const char* name);
void numbrook_page_listen_input();
void numbrook_page_install_automation();
void numbrook_page_fetch_file(const char* address, const char* path, int id);
}

namespace engine::page {

namespace {
// One table for the whole program: fetchFile adds a callback here and numbrook_page_file_fetched
// takes it out by its id. It is built on first use.
PageCallbacks<bool>& fetches()
{
    static PageCallbacks<bool> callbacks;
    return callbacks;
}

// The numbers cross to the script as plain ints, so they must stay in step with what
// numbrook_page_string expects.
enum class PageString { UserAgent = 0, Language = 1, Query = 2, Origin = 3 };

std::string pageString(PageString which)
{
    char* text = numbrook_page_string(static_cast<int>(which));
    // A null result becomes an empty string, and the free below does nothing on null. The copy has
    // to come before the free.
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}
} // namespace

BrowserFacts facts()
{
    BrowserFacts f;
    numbrook_page_facts(&f.viewportWidth, &f.viewportHeight, &f.pixelRatio, &f.maxTouchPoints);
    f.userAgent = pageString(PageString::UserAgent);
    f.language = pageString(PageString::Language);
    return f;
}

QueryParameters query()
{
    return parseQuery(pageString(PageString::Query));
}

std::string origin()
{
    return pageString(PageString::Origin);
}

void fitCanvas()
{
    numbrook_page_fit();
}

void setBackground(Color color)
{
    numbrook_page_set_background(color.r, color.g, color.b);
}

void mark(const std::string& name)
{
    numbrook_page_mark(name.c_str());
}

void listenForInput()
{
    numbrook_page_listen_input();
}

void fetchFile(const std::string& address, const std::string& path, std::function<void(bool written)> onDone)
{
    // The callback is stored before the script is called, since arguments are evaluated first, so
    // its id is already known however soon the answer comes.
    numbrook_page_fetch_file(address.c_str(), path.c_str(), fetches().add(std::move(onDone)));
}

void installAutomation()
{
    numbrook_page_install_automation();
}

} // namespace engine::page

extern "C" EMSCRIPTEN_KEEPALIVE void numbrook_page_file_fetched(int id, int written)
{
    // Any nonzero `written` reaches the callback as true.
    engine::page::fetches().answer(id, written != 0);
}
