// Requests go to the script library's numbrook_fetch_start; answers come back through an exported
// function. The browser runs everything on the page's one thread, so no lock is needed.
#include "engine/backends/web/fetch_http_client.h"

#include <emscripten/emscripten.h>

#include <map>

extern "C" {
void numbrook_fetch_start(int id, const char* url, int maxBytes, int answerMs, int stallMs, int stallBytesPerSecond,
                          int wholeMs);
void numbrook_fetch_abandon(int id);

// The page's answer to a request, matched by the id given to numbrook_fetch_start. A negative size
// is taken as 0, as the cast to std::size_t would turn -1 into a huge length.
EMSCRIPTEN_KEEPALIVE void numbrook_fetch_done(int id, int outcome, int status, const char* body, int size,
                                              const char* error)
{
    engine::FetchHttpClient::finish(id, outcome, status, body, size > 0 ? static_cast<std::size_t>(size) : 0, error);
}
}

namespace engine {

namespace {

// Request ids, to the client that sent them; a client that has gone is no longer here.
std::map<int, FetchHttpClient*>& owners()
{
    static std::map<int, FetchHttpClient*> map;
    return map;
}

int nextId()
{
    static int id = 0;
    // The first id is 1, and all clients share the count, so an id alone is enough to find the
    // owner.
    return ++id;
}

} // namespace

FetchHttpClient::FetchHttpClient(EventLoop& loop, HttpTimeouts timeouts) : HttpClient(loop), m_timeouts(timeouts) {}

// Requests still pending are dropped without running their onFinish. With the ids gone from
// owners(), an answer that still arrives finds no client and is ignored.
FetchHttpClient::~FetchHttpClient()
{
    for (const auto& [id, onFinish] : m_pending) {
        owners().erase(id);
        numbrook_fetch_abandon(id);
    }
}

void FetchHttpClient::start(const std::string& url, std::function<void(HttpResponse)> onFinish)
{
    const int id = nextId();
    // Both entries are made before the request starts, so finish() can find them however soon the
    // answer comes.
    m_pending.emplace(id, std::move(onFinish));
    owners().emplace(id, this);
    const auto stall = std::chrono::duration_cast<std::chrono::milliseconds>(m_timeouts.stallTime);
    numbrook_fetch_start(id, url.c_str(), static_cast<int>(kMaxBodyBytes), static_cast<int>(m_timeouts.connect.count()),
                         static_cast<int>(stall.count()), static_cast<int>(m_timeouts.stallBytesPerSecond),
                         static_cast<int>(m_timeouts.whole.count()));
}

void FetchHttpClient::finish(int id, int outcome, long status, const char* body, std::size_t size, const char* error)
{
    const auto owner = owners().find(id);
    if (owner == owners().end())
        return;
    FetchHttpClient& client = *owner->second;
    // Forgetting the id here makes a second answer to the same request a no-op.
    owners().erase(owner);
    const auto pending = client.m_pending.find(id);
    if (pending == client.m_pending.end())
        return;
    // The callback is moved out and its entry erased before it runs, and the client is not touched
    // afterwards, so it may start another request or destroy the client.
    auto onFinish = std::move(pending->second);
    client.m_pending.erase(pending);

    HttpResponse response;
    response.status = status;
    switch (static_cast<HttpOutcome>(outcome)) {
    case HttpOutcome::Answered:
        response.outcome = HttpOutcome::Answered;
        if (body && size > 0)
            response.body.assign(body, size);
        break;
    case HttpOutcome::TooLarge:
        response.outcome = HttpOutcome::TooLarge;
        response.error = "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        break;
    // Any other number, known or not, counts as a failure, and a null or empty error gets a
    // general text.
    default:
        response.outcome = HttpOutcome::Failed;
        response.error = error && *error ? error : "the request failed";
        break;
    }
    onFinish(std::move(response));
}

} // namespace engine
