// The question server's HTTP side: GET /quizdepot/php/getcourses.php?grade=G&subject=S from a bank,
// one log line per request, connections served on a pool of threads.
#pragma once

#include "app/bank/question_request.h"
#include "tools/server/question_bank.h"

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace app {

class QuestionServer {
public:
    static constexpr const char* kPath = kQuestionPath;
    // Each connection holds one thread while it is read, and the read timeout counts per receive, so a client
    // that sends a byte now and then keeps its thread. Many threads and a short timeout keep a few such
    // clients from locking out the rest on loopback; anything wider belongs behind a reverse proxy.
    static constexpr std::size_t kThreads = 128;
    static constexpr int kReadTimeoutSeconds = 2;

    QuestionServer(const QuestionBank& bank, std::ostream& log);
    ~QuestionServer();
    QuestionServer(const QuestionServer&) = delete;
    QuestionServer& operator=(const QuestionServer&) = delete;

    // Binds the address; port 0 picks a free one. The port bound, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when it could not serve at all.
    bool run();
    bool isRunning() const;
    // Safe from any thread once isRunning(); run() returns once the requests under way are answered.
    void stop();
    // Connections accepted and not yet closed, being served or waiting for a thread.
    std::size_t openConnections() const { return m_open; }

private:
    void logRequest(const std::string& remote, const std::string& method, const std::string& target, int status,
                    std::size_t bytes);

    const QuestionBank& m_bank;
    std::ostream& m_log;
    std::mutex m_logMutex;
    std::atomic<std::size_t> m_open { 0 };
    std::unique_ptr<httplib::Server> m_http;
};

} // namespace app
