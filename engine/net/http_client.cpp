// Hands every answer to the event thread and keeps the loop's count of requests in flight.
#include "engine/net/http_client.h"

#include "engine/core/event_loop.h"

#include <memory>

namespace engine {

namespace {

// Ends the background work even when the handler throws.
class BackgroundWorkDone {
public:
    explicit BackgroundWorkDone(EventLoop& loop) : m_loop(loop) {}
    ~BackgroundWorkDone() { m_loop.endBackgroundWork(); }
    BackgroundWorkDone(const BackgroundWorkDone&) = delete;
    BackgroundWorkDone& operator=(const BackgroundWorkDone&) = delete;

private:
    EventLoop& m_loop;
};

} // namespace

void HttpClient::get(const std::string& url, OnDone onDone)
{
    EventLoop& loop = m_loop;
    loop.beginBackgroundWork();
    auto handler = std::make_shared<OnDone>(std::move(onDone));
    auto send = [this, &loop, url, handler] {
        start(url, [&loop, handler](HttpResponse response) {
            loop.posted().post([&loop, handler, response = std::move(response)] {
                BackgroundWorkDone done(loop);
                if (*handler)
                    (*handler)(response);
            });
        });
    };
    if (m_held)
        m_waiting.push_back(std::move(send));
    else
        send();
}

void HttpClient::release()
{
    m_held = false;
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& send : waiting)
        send();
}

} // namespace engine
