// One client connection of the question server: reads requests one after another within a deadline and a
// fixed amount of memory, answers them in the order they came, and closes on its own when it must.
#pragma once

#include "tools/server/request_handler.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace server {

class Connection;

// What a connection needs of the server that holds it.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual const RequestHandler& handler() const = 0;
    // One line per answer: the client's address, the request line, the status and the body's bytes.
    virtual void logRequest(const std::string& remote, const std::string& method, const std::string& target,
                            int status, std::size_t bytes) = 0;
    virtual void connectionClosed(const Connection* connection) = 0;
};

struct ConnectionLimits {
    std::size_t headerBytes { 16 * 1024 };  // Request line and headers together; beyond it 431 (or 414).
    std::size_t bodyBytes { 16 * 1024 };    // GET needs none; a body beyond it gets 413.
    std::chrono::milliseconds requestTime { std::chrono::seconds(10) };  // From the wait for a request to its end.
    std::chrono::milliseconds writeTime { std::chrono::seconds(60) };    // For one answer to leave.
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Bound to the one event loop that serves it, which needs no more than that: smaller than a socket
    // that could be bound to any executor.
    using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

    enum class Role {
        Serve,
        RefuseBusy,  // Over a connection limit: a 503, then closed.
    };

    // Takes `descriptor`, a connected non-blocking socket of `protocol`, to close it.
    Connection(boost::asio::io_context& io, int descriptor, boost::asio::ip::tcp protocol, std::string remote,
               ConnectionHost& host, const ConnectionLimits& limits, Role role);
    ~Connection();

    // Serves at once what has come already; a request that has come whole is often answered and closed
    // before this returns.
    void start();
    // From any thread: close now when no request is under way, else after the answer to it.
    void stopWhenIdle();
    // From any thread: close now.
    void drop();
    // From any thread: closes the connection if its deadline has passed by `now`. The server calls it now and
    // then for every connection, so that a connection needs no timer of its own.
    void closeIfLate(std::chrono::steady_clock::time_point now);

private:
    // Hands the socket to the event loop, which from then on waits on it for the connection. Until a wait is
    // needed the connection reads and writes on the socket itself, which costs the loop no registration:
    // a request that comes whole and is answered in one write is served in four calls to the system.
    bool attach();
    // Reads what has come into the buffer, without waiting: would_block when nothing has.
    void readAvailable(boost::beast::error_code& ec);
    // Writes what the socket takes now, without waiting; the bytes written.
    std::size_t writeAvailable(const std::array<boost::asio::const_buffer, 2>& buffers, boost::beast::error_code& ec);
    void readRequest();
    void readRequestNow();
    // Reads until the buffer holds a whole header block within the limit, then parses it; then the body.
    void readHeaderBlock();
    void onHeaderBlock();
    // Why a whole header block cannot be answered (a framing the server does not take, no Host); 0 when it can.
    int headerRefusal() const;
    void setDeadline(std::chrono::milliseconds fromNow);
    void onRead(boost::beast::error_code ec);
    void answer();
    // How much of an answer goes out: all of it, its header block with the body's length (HEAD), or its
    // header block alone (304).
    enum class Payload { Whole, HeadOnly, NoBody };
    template <class Response>
    void send(std::shared_ptr<Response> response, bool keepAlive);
    void sendText(Response response, bool keepAlive, unsigned version, Payload payload = Payload::Whole);
    void onWritten(boost::beast::error_code ec, bool keepAlive);
    // Answers a request that could not be read whole, then closes.
    void refuse(int status, const std::string& method, const std::string& target, const std::string& remote);
    // Stops sending, then reads and drops what the client still sends for a little while, so that the
    // answer is not lost to a reset.
    void lingerThenClose();
    void close();
    void closeSocket();
    bool requestUnderWay() const;
    void requestLineFromBuffer(std::string& method, std::string& target) const;
    void describeRequest(std::string& method, std::string& target) const;

    Socket m_socket;  // Opened on the descriptor only once the connection waits.
    int m_descriptor;
    boost::asio::ip::tcp m_protocol;
    bool m_attached { false };
    std::string m_remote;
    ConnectionHost& m_host;
    ConnectionLimits m_limits;
    Role m_role;
    boost::beast::flat_buffer m_buffer;
    // Held only while a request is read, as the buffers are: an idle connection stays small.
    std::unique_ptr<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::shared_ptr<void> m_response;  // The answer being written.
    bool m_reading { false };
    bool m_stopping { false };
    bool m_closed { false };
    bool m_refused { false };  // An answer to a request not read whole: what the client still sends is read out.
    std::size_t m_scanned { 0 };  // How much of the buffer has been searched for the header block's end.
    std::size_t m_lingered { 0 };
    // What a client sends after the end is read into this and dropped; made only then.
    std::unique_ptr<std::array<char, 256>> m_drain;
    std::atomic<std::chrono::steady_clock::rep> m_deadline { 0 };  // Steady-clock ticks; 0 for none.
};

} // namespace server
