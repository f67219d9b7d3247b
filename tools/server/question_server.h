// The question server's network side: an event-driven HTTP/1.1 server with one event loop per thread, all
// taking connections from one listening socket (a connection then stays on its loop), a deadline and a
// memory bound per connection, limits on connections in all and per client address, one log line per
// request written in batches, and a stop on SIGINT or SIGTERM that lets the requests under way finish for a
// while.
#pragma once

#include "tools/server/adaptive_mutex.h"
#include "tools/server/connection.h"
#include "tools/server/request_handler.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

struct ServerLimits {
    std::size_t maxConnections { 16000 };
    // Generous: a school's tablets may all come from one address.
    std::size_t maxPerAddress { 1000 };
    // Connections waiting to be taken, kept by the system (which caps it at net.core.somaxconn).
    int listenBacklog { 65535 };
    std::size_t threads { 4 };
    std::chrono::milliseconds stopGrace { std::chrono::seconds(3) };
    ConnectionLimits connection;
};

class QuestionServer final {
public:
    QuestionServer(const RequestHandler& handler, std::ostream& log, const ServerLimits& limits);
    ~QuestionServer();
    QuestionServer(const QuestionServer&) = delete;
    QuestionServer& operator=(const QuestionServer&) = delete;

    // Binds the address; port 0 picks a free one. The port bound, or -1 with a reason
    // in `error`.
    int bind(const std::string& host, int port, std::string& error);

    // Serves until SIGINT or SIGTERM, then waits up to the grace for the requests under way and drops
    // what is left. The number of connections dropped.
    std::size_t run();

private:
    class Loop;

    // Takes a connection from `remote` into the limits; false when it is over one and must be refused.
    bool admit(const std::string& remote);
    void release(const std::string& remote);
    void connectionEnded();
    void log(const std::string& line);
    // Writes what the log holds. Lines go out in the order they came, from whichever thread.
    void flushLog();
    void flushLog(std::unique_lock<AdaptiveMutex>& batch);
    void beginStop(int signal);
    void endGrace();

    const RequestHandler& m_handler;
    std::ostream& m_log;
    ServerLimits m_limits;
    std::vector<std::unique_ptr<Loop>> m_loops;  // The first runs on the thread that calls run().
    std::unique_ptr<boost::asio::signal_set> m_signals;
    std::unique_ptr<boost::asio::steady_timer> m_graceTimer;

    AdaptiveMutex m_countMutex;  // Guards the two counts that follow; connections come and go on every loop.
    std::size_t m_serving { 0 };
    std::map<std::string, std::size_t> m_perAddress;
    std::atomic<std::size_t> m_open { 0 };  // Connections held, refused ones included.
    std::atomic<bool> m_stopping { false };
    std::size_t m_dropped { 0 };

    AdaptiveMutex m_batchMutex;  // Guards m_batch.
    std::string m_batch;
    std::mutex m_writeMutex;  // Taken before m_batchMutex is let go, so that batches leave in order.
};

// A request's field as a log shows it: printable ASCII as it came, every other byte, quote and backslash as
// \xNN (bytes from 0x80 up could make C1 controls in a UTF-8 terminal), and "-" for a field not known.
std::string printable(const std::string& s);

} // namespace server
