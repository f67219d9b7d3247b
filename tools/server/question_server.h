// The question server's HTTP side: GET /quizdepot/php/getcourses.php?grade=G&subject=S from a bank,
// one log line per request, requests served on a pool of threads.
#pragma once

#include "tools/server/question_bank.h"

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
    static constexpr const char* kPath = "/quizdepot/php/getcourses.php";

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

private:
    void logRequest(const std::string& remote, const std::string& method, const std::string& target, int status,
                    std::size_t bytes);

    const QuestionBank& m_bank;
    std::ostream& m_log;
    std::mutex m_logMutex;
    std::unique_ptr<httplib::Server> m_http;
};

} // namespace app
