// The question server's network side: an event-driven HTTP/1.1 server on a few threads, with a deadline
// and a memory bound per connection, limits on connections in all and per client address, one log line
// per request, and a stop on SIGINT or SIGTERM that lets the requests under way finish for a while.
#pragma once

#include "tools/server/connection.h"
#include "tools/server/request_handler.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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

class QuestionServer final : private ConnectionHost {
public:
    QuestionServer(const RequestHandler& handler, std::ostream& log, const ServerLimits& limits);
    ~QuestionServer() override;
    QuestionServer(const QuestionServer&) = delete;
    QuestionServer& operator=(const QuestionServer&) = delete;

    // Binds the address; port 0 picks a free one. The port bound, or -1 with a reason in `error`.
    int bind(const std::string& host, int port, std::string& error);

    // Serves until SIGINT or SIGTERM, then waits up to the grace for the requests under way and drops
    // what is left. The number of connections dropped.
    std::size_t run();

private:
    const RequestHandler& handler() const override { return m_handler; }
    void logRequest(const std::string& remote, const std::string& method, const std::string& target, int status,
                    std::size_t bytes) override;
    void connectionClosed(const Connection* connection) override;

    void accept();
    void onAccepted(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
    void sweep();
    void beginStop(int signal);
    void endGrace();

    const RequestHandler& m_handler;
    std::ostream& m_log;
    ServerLimits m_limits;
    boost::asio::io_context m_io;
    boost::asio::strand<boost::asio::io_context::executor_type> m_strand;  // Acceptor, signals and the grace.
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::signal_set m_signals;
    boost::asio::steady_timer m_graceTimer;
    boost::asio::steady_timer m_acceptPause;
    boost::asio::steady_timer m_sweepTimer;

    std::mutex m_mutex;  // Guards what follows: connections end on any thread.
    struct Held {
        std::weak_ptr<Connection> connection;
        std::string remote;  // Empty for one that is only being refused: it counts against no limit.
    };
    std::map<const Connection*, Held> m_connections;
    std::size_t m_serving { 0 };
    std::map<std::string, std::size_t> m_perAddress;
    bool m_stopping { false };
    std::size_t m_dropped { 0 };
    std::mutex m_logMutex;
};

// A request's field as a log shows it: printable ASCII as it came, every other byte, quote and backslash as
// \xNN (bytes from 0x80 up could make C1 controls in a UTF-8 terminal), and "-" for a field not known.
std::string printable(const std::string& s);

} // namespace server
