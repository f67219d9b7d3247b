// Routing and answers of the question server. Every method but GET is refused before routing, and the
// query is checked before it comes near a file name.
#include "tools/server/question_server.h"

#include <httplib.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace app {

namespace {

// A request's field as a log shows it: only printable ASCII as it came, every other byte, quote and backslash
// as \xNN (bytes from 0x80 up could make C1 controls in a UTF-8 terminal), and "-" for a field not known.
std::string printable(const std::string& s)
{
    if (s.empty())
        return "-";
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

void plain(httplib::Response& res, int status, const std::string& text)
{
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// httplib's pool, counting the connections it holds so that a stop can say how many it leaves behind.
class CountingPool final : public httplib::TaskQueue {
public:
    CountingPool(std::size_t threads, std::atomic<std::size_t>& open) : m_pool(threads), m_open(open) {}

    void enqueue(std::function<void()> fn) override
    {
        ++m_open;
        m_pool.enqueue([this, fn = std::move(fn)] {
            struct Closed {
                std::atomic<std::size_t>& open;
                ~Closed() { --open; }
            } closed { m_open };
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
    std::atomic<std::size_t>& m_open;
};

// A path as a route pattern that matches it alone: the router takes regular expressions.
std::string literalPattern(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

QuestionServer::QuestionServer(const QuestionBank& bank, std::ostream& log)
    : m_bank(bank), m_log(log), m_http(std::make_unique<httplib::Server>())
{
    httplib::Server& http = *m_http;
    // A client that keeps a connection open must not hold up a stop for long.
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(kReadTimeoutSeconds);
    http.new_task_queue = [this] { return new CountingPool(kThreads, m_open); };
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET")
            return httplib::Server::HandlerResponse::Unhandled;
        plain(res, 405, "Only GET is served.");
        res.set_header("Allow", "GET");
        return httplib::Server::HandlerResponse::Handled;
    });
    http.Get(literalPattern(kPath), [this](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value_count("grade") != 1 || req.get_param_value_count("subject") != 1) {
            plain(res, 400, "The query needs grade and subject, once each.");
            return;
        }
        const std::string grade = req.get_param_value("grade");
        const std::string subject = req.get_param_value("subject");
        if (!QuestionBank::isKey(grade) || !QuestionBank::isKey(subject)) {
            plain(res, 400, "grade and subject are 1 to 8 letters and digits.");
            return;
        }
        const QuestionBank::Entry* entry = m_bank.find(grade, subject);
        if (!entry) {
            plain(res, 404, "No questions for grade " + grade + ", subject " + subject + ".");
            return;
        }
        res.status = 200;
        res.set_content(entry->text, "application/json");
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            plain(res, res.status, res.status == 404 ? "Not found." : "The request cannot be served.");
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        logRequest(req.remote_addr, req.method, req.target, res.status, res.body.size());
    });
}

QuestionServer::~QuestionServer() = default;

int QuestionServer::bind(const std::string& host, int port)
{
    if (port == 0)
        return m_http->bind_to_any_port(host);
    return m_http->bind_to_port(host, port) ? port : -1;
}

bool QuestionServer::run()
{
    return m_http->listen_after_bind();
}

bool QuestionServer::isRunning() const
{
    return m_http->is_running();
}

void QuestionServer::stop()
{
    m_http->stop();
}

void QuestionServer::logRequest(const std::string& remote, const std::string& method, const std::string& target,
                                int status, std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_log << printable(remote) << " \"" << printable(method) << " " << printable(target) << "\" " << status << " "
          << bytes << std::endl;
}

} // namespace app
