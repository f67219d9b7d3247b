// Requests run on a curl multi handle in a worker thread that starts with the first open request and ends
// when none is left; new work and shutdown wake it with curl_multi_wakeup. TLS peers and host names are
// verified, redirects are not followed, and every request has a connect and a stall time-out and a deadline.
#include "engine/net/curl_http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

namespace {

// libcurl is loaded with the first request rather than linked: it and the two dozen libraries it brings
// would cost every launch start-up time and memory, for one background request. These are the functions
// the client calls, resolved from the shared library.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    curl_version_info_data* (*version_info)(CURLversion age);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* easy);
    const char* (*easy_strerror)(CURLcode code);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* numfds);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURLMcode (*multi_cleanup)(CURLM* multi);
};

// CURLOPT_QUICK_EXIT, the newest option the client sets.
constexpr unsigned kOldestVersion = CURL_VERSION_BITS(7, 87, 0);

template <typename Function>
bool resolve(void* handle, const char* name, Function& out, std::string& error)
{
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (!out)
        error = std::string("libcurl lacks ") + name;
    return out != nullptr;
}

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

// Loads and initialises libcurl once per process, from any thread; it stays loaded until the process ends.
// Null when it cannot be loaded, is older than the client needs or fails to start; `error` then says why.
const CurlLibrary* loadCurl(std::string& error)
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok)
        error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}

struct Transfer {
    std::string url;
    std::function<void(HttpResponse)> onFinish;
    CURL* easy { nullptr };
    std::string body;
    bool tooLarge { false };
    char error[CURL_ERROR_SIZE] {};
};

// Stores the body as it comes and stops the transfer as soon as it would pass the cap.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > HttpClient::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

void fail(Transfer& t, std::string why)
{
    HttpResponse failed;
    failed.error = std::move(why);
    t.onFinish(std::move(failed));
}

} // namespace

class CurlHttpClient::Worker {
public:
    explicit Worker(HttpTimeouts timeouts) : m_timeouts(timeouts) {}

    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            if (m_multi)
                m_curl->multi_wakeup(m_multi);
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(std::string url, std::function<void(HttpResponse)> onFinish)
    {
        auto t = std::make_unique<Transfer>();
        t->url = std::move(url);
        t->onFinish = std::move(onFinish);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back(std::move(t));
        if (m_running) {
            if (m_multi)
                m_curl->multi_wakeup(m_multi);
            return;
        }
        // The last worker has decided to end and is on its way out.
        if (m_thread.joinable())
            m_thread.join();
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }

    bool running() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_running;
    }

private:
    void run()
    {
        std::string error;
        const CurlLibrary* curl = loadCurl(error);
        CURLM* multi = curl ? curl->multi_init() : nullptr;
        if (!multi) {
            failAll(error.empty() ? "libcurl cannot make a multi handle" : error);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_curl = curl;
            m_multi = multi;
        }
        while (!endWhenIdle()) {
            takeIncoming();
            int running = 0;
            m_curl->multi_perform(m_multi, &running);
            collectFinished();
            if (!m_active.empty() || !incomingEmpty())
                m_curl->multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        // Abandon whatever is under way; nothing is reported for it.
        for (auto& t : m_active) {
            m_curl->multi_remove_handle(multi, t->easy);
            m_curl->easy_cleanup(t->easy);
        }
        m_active.clear();
        m_curl->multi_cleanup(multi);
    }

    // True when the worker is to end: it is stopping, or no request is open. The multi handle is then
    // withdrawn under the lock, so that nobody wakes it while it is cleaned up.
    bool endWhenIdle()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopping && (!m_active.empty() || !m_incoming.empty()))
            return false;
        m_multi = nullptr;
        m_running = false;
        return true;
    }

    bool incomingEmpty()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_incoming.empty();
    }

    // Without libcurl every request fails at once.
    void failAll(const std::string& why)
    {
        std::deque<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            incoming.swap(m_incoming);
            m_running = false;
        }
        for (auto& t : incoming)
            fail(*t, why);
    }

    void takeIncoming()
    {
        std::deque<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            incoming.swap(m_incoming);
        }
        for (auto& t : incoming) {
            if (!begin(*t)) {
                fail(*t, "the request could not be set up");
                continue;
            }
            m_active.push_back(std::move(t));
        }
    }

    bool begin(Transfer& t)
    {
        t.easy = m_curl->easy_init();
        if (!t.easy)
            return false;
        CURL* e = t.easy;
        auto set = [&](CURLoption option, auto value) { return m_curl->easy_setopt(e, option, value) == CURLE_OK; };
        const bool ok =
            set(CURLOPT_URL, t.url.c_str()) && set(CURLOPT_HTTPGET, 1L) &&
            // Only the web: a setting or option can never make this read a file or speak another protocol.
            set(CURLOPT_PROTOCOLS_STR, "http,https") &&
            set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
            set(CURLOPT_FOLLOWLOCATION, 0L) &&
            set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeouts.connect.count())) &&
            set(CURLOPT_LOW_SPEED_LIMIT, m_timeouts.stallBytesPerSecond) &&
            set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeouts.stallTime.count())) &&
            set(CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeouts.whole.count())) &&
            set(CURLOPT_NOSIGNAL, 1L) &&
            // Lets an abandoned name lookup go without waiting for it, so that quitting never blocks.
            set(CURLOPT_QUICK_EXIT, 1L) &&
            set(CURLOPT_WRITEFUNCTION, onBody) && set(CURLOPT_WRITEDATA, static_cast<void*>(&t)) &&
            set(CURLOPT_ERRORBUFFER, t.error) && set(CURLOPT_PRIVATE, static_cast<void*>(&t));
        if (!ok || m_curl->multi_add_handle(m_multi, e) != CURLM_OK) {
            m_curl->easy_cleanup(e);
            t.easy = nullptr;
            return false;
        }
        return true;
    }

    void collectFinished()
    {
        int left = 0;
        while (CURLMsg* msg = m_curl->multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* done = nullptr;
            m_curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&done));
            const CURLcode code = msg->data.result;
            HttpResponse response;
            if (done->tooLarge) {
                response.outcome = HttpOutcome::TooLarge;
                m_curl->easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.error = "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
            } else if (code == CURLE_OK) {
                response.outcome = HttpOutcome::Answered;
                m_curl->easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.body = std::move(done->body);
            } else {
                response.error = done->error[0] ? done->error : m_curl->easy_strerror(code);
            }
            m_curl->multi_remove_handle(m_multi, done->easy);
            m_curl->easy_cleanup(done->easy);
            for (auto it = m_active.begin(); it != m_active.end(); ++it) {
                if (it->get() == done) {
                    auto onFinish = std::move((*it)->onFinish);
                    m_active.erase(it);
                    onFinish(std::move(response));
                    break;
                }
            }
        }
    }

    const HttpTimeouts m_timeouts;
    mutable std::mutex m_mutex;
    // Set under the lock; read without it by the worker, which is the only one that sets them.
    const CurlLibrary* m_curl { nullptr };
    CURLM* m_multi { nullptr };
    std::thread m_thread;
    bool m_running { false };
    bool m_stopping { false };
    std::deque<std::unique_ptr<Transfer>> m_incoming;
    std::list<std::unique_ptr<Transfer>> m_active;
};

CurlHttpClient::CurlHttpClient(EventLoop& loop, HttpTimeouts timeouts)
    : HttpClient(loop), m_worker(std::make_unique<Worker>(timeouts))
{
}

CurlHttpClient::~CurlHttpClient() = default;

bool CurlHttpClient::workerRunning() const
{
    return m_worker->running();
}

void CurlHttpClient::start(const std::string& url, std::function<void(HttpResponse)> onFinish)
{
    m_worker->add(url, std::move(onFinish));
}

HttpClientFactory curlHttpClient()
{
    return [](EventLoop& loop) { return std::make_unique<CurlHttpClient>(loop); };
}

} // namespace engine
