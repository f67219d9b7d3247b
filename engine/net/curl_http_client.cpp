// Requests run on a curl multi handle in a worker thread; new work and shutdown wake it with
// curl_multi_wakeup. TLS peers and host names are verified; no time-out is set, so curl's defaults apply.
#include "engine/net/curl_http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace engine {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be initialised");
    });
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

} // namespace

class CurlHttpClient::Worker {
public:
    Worker()
    {
        initCurlOnce();
        m_multi = curl_multi_init();
        if (!m_multi)
            throw std::runtime_error("libcurl cannot make a multi handle");
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        m_stopping = true;
        curl_multi_wakeup(m_multi);
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    void add(std::string url, std::function<void(HttpResponse)> onFinish)
    {
        auto t = std::make_unique<Transfer>();
        t->url = std::move(url);
        t->onFinish = std::move(onFinish);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_incoming.push_back(std::move(t));
        }
        curl_multi_wakeup(m_multi);
    }

private:
    void run()
    {
        while (!m_stopping) {
            takeIncoming();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            collectFinished();
            if (m_stopping)
                break;
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        // Abandon whatever is under way; nothing is reported for it.
        for (auto& t : m_active) {
            curl_multi_remove_handle(m_multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        m_active.clear();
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
                HttpResponse failed;
                failed.error = "the request could not be set up";
                t->onFinish(std::move(failed));
                continue;
            }
            m_active.push_back(std::move(t));
        }
    }

    bool begin(Transfer& t)
    {
        t.easy = curl_easy_init();
        if (!t.easy)
            return false;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        // Only the web: a setting or option can never make this read a file or speak another protocol.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Lets an abandoned name lookup go without waiting for it, so that quitting never blocks.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            t.easy = nullptr;
            return false;
        }
        return true;
    }

    void collectFinished()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&done));
            const CURLcode code = msg->data.result;
            HttpResponse response;
            if (done->tooLarge) {
                response.outcome = HttpOutcome::TooLarge;
                curl_easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.error = "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
            } else if (code == CURLE_OK) {
                response.outcome = HttpOutcome::Answered;
                curl_easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.body = std::move(done->body);
            } else {
                response.error = done->error[0] ? done->error : curl_easy_strerror(code);
            }
            curl_multi_remove_handle(m_multi, done->easy);
            curl_easy_cleanup(done->easy);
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

    CURLM* m_multi { nullptr };
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::mutex m_mutex;
    std::deque<std::unique_ptr<Transfer>> m_incoming;
    std::list<std::unique_ptr<Transfer>> m_active;
};

CurlHttpClient::CurlHttpClient(EventLoop& loop) : HttpClient(loop), m_worker(std::make_unique<Worker>()) {}

CurlHttpClient::~CurlHttpClient() = default;

void CurlHttpClient::start(const std::string& url, std::function<void(HttpResponse)> onFinish)
{
    m_worker->add(url, std::move(onFinish));
}

HttpClientFactory curlHttpClient()
{
    return [](EventLoop& loop) { return std::make_unique<CurlHttpClient>(loop); };
}

} // namespace engine
