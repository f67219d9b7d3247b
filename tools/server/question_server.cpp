// The event loops and what they share: the limits, the log, and the stop with its grace. A connection lives
// on the loop that accepted it from start to end, so nothing of it is handed between threads.
#include "tools/server/question_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <thread>
#include <unordered_map>

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// A refused accept (no descriptors left, say) is tried again after this, not at once in a busy loop.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
// How long the system holds a connection that has sent nothing before it hands it over all the same.
constexpr int kDeferAcceptSeconds = 1;
using DeferAccept = net::detail::socket_option::integer<IPPROTO_TCP, TCP_DEFER_ACCEPT>;
// How often the connections' deadlines are looked at, and the log written out: one timer a loop for all.
constexpr auto kSweepPeriod = std::chrono::milliseconds(250);
// The log is written when it holds this much, or at the next sweep.
constexpr std::size_t kLogBatchBytes = 32 * 1024;
constexpr std::size_t kLogLineRoom = 1024;

// An accept that failed for the connection it would have taken (gone, or a network error the system hands
// on), or for a signal: the next connection can still be taken.
bool acceptMayGoOn(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case ENOPROTOOPT:
    case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

} // namespace

// One thread's loop: its hold on the listening socket, the connections it accepted, and a timer for their
// deadlines. Everything here runs on the loop's one thread, so it needs no lock.
class QuestionServer::Loop final : private ConnectionHost {
public:
    explicit Loop(QuestionServer& server)
        : m_server(server), m_acceptor(m_io), m_acceptPause(m_io), m_sweepTimer(m_io)
    {
    }

    net::io_context& io() { return m_io; }
    net::basic_socket_acceptor<tcp, net::io_context::executor_type>& acceptor() { return m_acceptor; }

    void start()
    {
        net::post(m_io, [this] {
            waitForConnections();
            sweep();
        });
    }

    // Stops taking connections and closes each as soon as it has no request under way.
    void stopWhenIdle()
    {
        net::post(m_io, [this] {
            boost::system::error_code ignored;
            m_acceptor.close(ignored);
            m_acceptPause.cancel();
            for (const auto& c : open())
                c->stopWhenIdle();
            endIfDone();
        });
    }

    void dropAll()
    {
        net::post(m_io, [this] {
            for (const auto& c : open())
                c->drop();
        });
    }

private:
    const RequestHandler& handler() const override { return m_server.m_handler; }

    void logRequest(const std::string& remote, const std::string& method, const std::string& target, int status,
                    std::size_t bytes) override
    {
        m_server.log(printable(remote) + " \"" + printable(method) + " " + printable(target) + "\" "
                     + std::to_string(status) + " " + std::to_string(bytes) + "\n");
    }

    void connectionClosed(const Connection* connection) override
    {
        const auto held = m_connections.find(connection);
        if (held == m_connections.end())
            return;
        if (!held->second.remote.empty())
            m_server.release(held->second.remote);
        m_connections.erase(held);
        m_server.connectionEnded();
        endIfDone();
    }

    void waitForConnections()
    {
        m_acceptor.async_wait(tcp::acceptor::wait_read, [this](boost::system::error_code ec) {
            if (!m_acceptor.is_open())
                return;
            if (ec)
                pauseAccepting();
            else
                acceptWaiting();
        });
    }

    // Takes one connection and serves it as far as it can be served at once, then lets the loop's other work
    // and the other loops have a turn before it takes the next: one loop that took all that wait would keep
    // them waiting behind each other while the other loops stand idle.
    void acceptWaiting()
    {
        tcp::endpoint peer;
        socklen_t size = static_cast<socklen_t>(peer.capacity());
        const int descriptor = ::accept4(m_acceptor.native_handle(), peer.data(), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            peer.resize(size);
            onAccepted(descriptor, peer);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitForConnections();
            return;
        } else if (!acceptMayGoOn(errno)) {
            pauseAccepting();
            return;
        }
        net::post(m_io, [this] {
            if (m_acceptor.is_open())
                acceptWaiting();
        });
    }

    void pauseAccepting()
    {
        m_acceptPause.expires_after(kAcceptPause);
        m_acceptPause.async_wait([this](boost::system::error_code waited) {
            if (!waited && m_acceptor.is_open())
                acceptWaiting();
        });
    }

    void onAccepted(int descriptor, const tcp::endpoint& peer)
    {
        std::string remote = peer.address().to_string();
        const bool admitted = m_server.admit(remote);
        const auto role = admitted ? Connection::Role::Serve : Connection::Role::RefuseBusy;
        auto connection = std::make_shared<Connection>(m_io, descriptor, peer.protocol(), remote,
                                                       static_cast<ConnectionHost&>(*this),
                                                       m_server.m_limits.connection, role);
        ++m_server.m_open;
        m_connections.emplace(connection.get(), Held { connection, admitted ? std::move(remote) : std::string() });
        connection->start();
    }

    // Taken out first and looked at after: the last owner of a connection may be the list, and its end
    // changes the list.
    std::vector<std::shared_ptr<Connection>> open() const
    {
        std::vector<std::shared_ptr<Connection>> out;
        out.reserve(m_connections.size());
        for (const auto& [key, held] : m_connections)
            if (auto c = held.connection.lock())
                out.push_back(std::move(c));
        return out;
    }

    void sweep()
    {
        m_server.flushLog();
        if (m_server.m_stopping && m_connections.empty())
            return;
        const auto now = std::chrono::steady_clock::now();
        for (const auto& c : open())
            c->closeIfLate(now);
        m_sweepTimer.expires_after(kSweepPeriod);
        m_sweepTimer.async_wait([this](boost::system::error_code ec) {
            if (!ec)
                sweep();
        });
    }

    // Once stopping with nothing left, the loop lets its thread go.
    void endIfDone()
    {
        if (m_server.m_stopping && m_connections.empty())
            m_sweepTimer.cancel();
    }

    struct Held {
        std::weak_ptr<Connection> connection;
        std::string remote;  // Empty for one that is only being refused: it counts against no limit.
    };

    QuestionServer& m_server;
    net::io_context m_io { 1 };
    net::basic_socket_acceptor<tcp, net::io_context::executor_type> m_acceptor;
    net::steady_timer m_acceptPause;
    net::steady_timer m_sweepTimer;
    std::unordered_map<const Connection*, Held> m_connections;
};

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

QuestionServer::QuestionServer(const RequestHandler& handler, std::ostream& log, const ServerLimits& limits)
    : m_handler(handler), m_log(log), m_limits(limits)
{
    for (std::size_t i = 0; i < std::max<std::size_t>(limits.threads, 1); ++i)
        m_loops.push_back(std::make_unique<Loop>(*this));
    m_signals = std::make_unique<net::signal_set>(m_loops.front()->io(), SIGINT, SIGTERM);
    m_graceTimer = std::make_unique<net::steady_timer>(m_loops.front()->io());
}

QuestionServer::~QuestionServer()
{
    m_graceTimer.reset();
    m_signals.reset();
    m_loops.clear();
}

int QuestionServer::bind(const std::string& host, int port, std::string& error)
{
    boost::system::error_code ec;
    tcp::resolver resolver(m_loops.front()->io());
    const auto found = resolver.resolve(host, std::to_string(port),
                                        tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    if (ec || found.empty()) {
        error = host + ": " + (ec ? ec.message() : "no address");
        return -1;
    }
    tcp::endpoint endpoint = found.begin()->endpoint();
    // One listening socket, waited on by every loop: whichever loop is free takes the next connection. Each
    // loop holding a socket of its own on the port would leave the system to share the connections out by
    // their addresses, blind to how busy each loop is, so that one would queue while another stood idle.
    // The price is one queue, which the system caps (net.core.somaxconn), for a burst of connections.
    auto& first = m_loops.front()->acceptor();
    first.open(endpoint.protocol(), ec);
    if (!ec)
        first.set_option(tcp::acceptor::reuse_address(true), ec);
    // Every answer leaves in one write; the system gives the accepted sockets the listener's setting,
    // which spares a call a connection.
    if (!ec)
        first.set_option(tcp::no_delay(true), ec);
    // A loop that finds the queue empty, another having taken the connection, goes back to waiting.
    if (!ec)
        first.non_blocking(true, ec);
    if (!ec)
        first.bind(endpoint, ec);
    if (!ec)
        first.listen(m_limits.listenBacklog, ec);
    // The system hands a connection over once its request has come (or a second after it came without one),
    // so that it is mostly answered and closed at once, with no wait for its first bytes. Without the setting
    // connections are taken as they come, which is only slower.
    if (!ec) {
        boost::system::error_code ignored;
        first.set_option(DeferAccept(kDeferAcceptSeconds), ignored);
    }
    for (std::size_t i = 1; !ec && i < m_loops.size(); ++i) {
        const int copy = ::fcntl(first.native_handle(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            ec = boost::system::error_code(errno, boost::system::system_category());
        else
            m_loops[i]->acceptor().assign(endpoint.protocol(), copy, ec);
    }
    if (ec) {
        error = ec.message();
        boost::system::error_code ignored;
        for (const auto& l : m_loops)
            l->acceptor().close(ignored);
        return -1;
    }
    endpoint.port(first.local_endpoint().port());
    return endpoint.port();
}

std::size_t QuestionServer::run()
{
    m_signals->async_wait([this](boost::system::error_code ec, int signal) {
        if (!ec)
            beginStop(signal);
    });
    for (const auto& loop : m_loops)
        loop->start();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_loops.size(); ++i)
        threads.emplace_back([loop = m_loops[i].get()] { loop->io().run(); });
    m_loops.front()->io().run();
    for (auto& t : threads)
        t.join();
    flushLog();
    return m_dropped;
}

bool QuestionServer::admit(const std::string& remote)
{
    std::lock_guard<AdaptiveMutex> lock(m_countMutex);
    auto& same = m_perAddress[remote];
    if (m_serving >= m_limits.maxConnections || same >= m_limits.maxPerAddress) {
        if (same == 0)
            m_perAddress.erase(remote);
        return false;
    }
    ++m_serving;
    ++same;
    return true;
}

void QuestionServer::release(const std::string& remote)
{
    std::lock_guard<AdaptiveMutex> lock(m_countMutex);
    --m_serving;
    const auto same = m_perAddress.find(remote);
    if (same != m_perAddress.end() && --same->second == 0)
        m_perAddress.erase(same);
}

void QuestionServer::connectionEnded()
{
    // The last connection of a stop ends the grace early; the signal set goes with it, so that the first
    // loop, too, runs out of work.
    if (--m_open == 0 && m_stopping)
        net::post(m_loops.front()->io(), [this] {
            m_graceTimer->cancel();
            boost::system::error_code ignored;
            m_signals->cancel(ignored);
        });
}

void QuestionServer::log(const std::string& line)
{
    std::unique_lock<AdaptiveMutex> batch(m_batchMutex);
    m_batch += line;
    if (m_batch.size() >= kLogBatchBytes)
        flushLog(batch);
}

void QuestionServer::flushLog()
{
    std::unique_lock<AdaptiveMutex> batch(m_batchMutex);
    if (!m_batch.empty())
        flushLog(batch);
}

void QuestionServer::flushLog(std::unique_lock<AdaptiveMutex>& batch)
{
    std::string out;
    out.swap(m_batch);
    // Room for the next batch at once: lines are added under the lock, which a growing string would hold
    // while it copies itself.
    m_batch.reserve(kLogBatchBytes + kLogLineRoom);
    std::lock_guard<std::mutex> write(m_writeMutex);
    batch.unlock();
    m_log.write(out.data(), static_cast<std::streamsize>(out.size()));
    m_log.flush();
}

void QuestionServer::beginStop(int signal)
{
    flushLog();
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        m_log << "numbrook-server: stopping (" << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ")" << std::endl;
    }
    // A second signal ends the process at once, as it would without us.
    boost::system::error_code ignored;
    m_signals->clear(ignored);
    m_stopping = true;
    for (const auto& loop : m_loops)
        loop->stopWhenIdle();
    if (m_open == 0)
        return;
    m_graceTimer->expires_after(m_limits.stopGrace);
    m_graceTimer->async_wait([this](boost::system::error_code ec) {
        if (!ec)
            endGrace();
    });
}

void QuestionServer::endGrace()
{
    m_dropped = m_open;
    if (m_dropped == 0)
        return;
    flushLog();
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_limits.stopGrace).count();
        m_log << "numbrook-server: stopped, dropping " << m_dropped << " open connection" << (m_dropped == 1 ? "" : "s")
              << " after the grace of " << seconds << " s" << std::endl;
    }
    for (const auto& loop : m_loops)
        loop->dropAll();
}

} // namespace server
