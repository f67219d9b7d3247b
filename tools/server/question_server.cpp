// Accepting connections within the limits, the log, and the stop with its grace.
#include "tools/server/question_server.h"

#include <boost/asio/post.hpp>

#include <cstdio>
#include <ostream>
#include <thread>
#include <vector>

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// A refused accept (no descriptors left, say) is tried again after this, not at once in a busy loop.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
// How often the connections' deadlines are looked at: one timer for all of them instead of one each.
constexpr auto kSweepPeriod = std::chrono::milliseconds(250);

} // namespace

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
    : m_handler(handler),
      m_log(log),
      m_limits(limits),
      m_io(static_cast<int>(limits.threads)),
      m_strand(net::make_strand(m_io)),
      m_acceptor(m_strand),
      m_signals(m_strand, SIGINT, SIGTERM),
      m_graceTimer(m_strand),
      m_acceptPause(m_strand),
      m_sweepTimer(m_strand)
{
}

QuestionServer::~QuestionServer() = default;

int QuestionServer::bind(const std::string& host, int port, std::string& error)
{
    boost::system::error_code ec;
    tcp::resolver resolver(m_io);
    const auto found = resolver.resolve(host, std::to_string(port),
                                        tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    if (ec || found.empty()) {
        error = host + ": " + (ec ? ec.message() : "no address");
        return -1;
    }
    const tcp::endpoint endpoint = found.begin()->endpoint();
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        m_acceptor.bind(endpoint, ec);
    if (!ec)
        m_acceptor.listen(m_limits.listenBacklog, ec);
    if (ec) {
        error = ec.message();
        m_acceptor.close(ec);
        return -1;
    }
    return m_acceptor.local_endpoint().port();
}

std::size_t QuestionServer::run()
{
    m_signals.async_wait([this](boost::system::error_code ec, int signal) {
        if (!ec)
            beginStop(signal);
    });
    net::post(m_strand, [this] {
        accept();
        sweep();
    });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_limits.threads; ++i)
        threads.emplace_back([this] { m_io.run(); });
    m_io.run();
    for (auto& t : threads)
        t.join();
    return m_dropped;
}

void QuestionServer::accept()
{
    m_acceptor.async_accept(net::make_strand(m_io), [this](boost::system::error_code ec, tcp::socket socket) {
        onAccepted(ec, std::move(socket));
    });
}

void QuestionServer::onAccepted(boost::system::error_code ec, tcp::socket socket)
{
    if (!m_acceptor.is_open())
        return;
    if (ec) {
        m_acceptPause.expires_after(kAcceptPause);
        m_acceptPause.async_wait([this](boost::system::error_code waited) {
            if (!waited && m_acceptor.is_open())
                accept();
        });
        return;
    }
    boost::system::error_code ignored;
    const tcp::endpoint peer = socket.remote_endpoint(ignored);
    if (ignored) {
        accept();
        return;
    }
    socket.set_option(tcp::no_delay(true), ignored);
    const std::string remote = peer.address().to_string();
    auto role = Connection::Role::Serve;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto same = m_perAddress.find(remote);
        if (m_serving >= m_limits.maxConnections
            || (same != m_perAddress.end() && same->second >= m_limits.maxPerAddress))
            role = Connection::Role::RefuseBusy;
    }
    auto connection = std::make_shared<Connection>(std::move(socket), remote, static_cast<ConnectionHost&>(*this),
                                                   m_limits.connection, role);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool counted = role == Connection::Role::Serve;
        m_connections.emplace(connection.get(), Held { connection, counted ? remote : std::string() });
        if (counted) {
            ++m_serving;
            ++m_perAddress[remote];
        }
    }
    connection->start();
    accept();
}

void QuestionServer::connectionClosed(const Connection* connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto held = m_connections.find(connection);
    if (held == m_connections.end())
        return;
    if (!held->second.remote.empty()) {
        --m_serving;
        const auto same = m_perAddress.find(held->second.remote);
        if (same != m_perAddress.end() && --same->second == 0)
            m_perAddress.erase(same);
    }
    m_connections.erase(held);
    if (m_stopping && m_connections.empty())
        net::post(m_strand, [this] {
            m_graceTimer.cancel();
            m_sweepTimer.cancel();
        });
}

void QuestionServer::sweep()
{
    const auto now = std::chrono::steady_clock::now();
    // Taken out under the lock and looked at after it: the last owner of a connection may be this list, and
    // its end takes the lock again.
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping && m_connections.empty())
            return;
        open.reserve(m_connections.size());
        for (const auto& [key, held] : m_connections)
            if (auto c = held.connection.lock())
                open.push_back(std::move(c));
    }
    for (const auto& c : open)
        c->closeIfLate(now);
    m_sweepTimer.expires_after(kSweepPeriod);
    m_sweepTimer.async_wait([this](boost::system::error_code ec) {
        if (!ec)
            sweep();
    });
}

void QuestionServer::beginStop(int signal)
{
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log << "numbrook-server: stopping (" << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ")" << std::endl;
    }
    // A second signal ends the process at once, as it would without us.
    boost::system::error_code ignored;
    m_signals.clear(ignored);
    m_acceptor.close(ignored);
    m_acceptPause.cancel();
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (const auto& [key, held] : m_connections)
            if (auto c = held.connection.lock())
                open.push_back(std::move(c));
    }
    if (open.empty()) {
        m_sweepTimer.cancel();
        return;
    }
    for (const auto& c : open)
        c->stopWhenIdle();
    m_graceTimer.expires_after(m_limits.stopGrace);
    m_graceTimer.async_wait([this](boost::system::error_code ec) {
        if (!ec)
            endGrace();
    });
}

void QuestionServer::endGrace()
{
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [key, held] : m_connections)
            if (auto c = held.connection.lock())
                open.push_back(std::move(c));
    }
    if (open.empty())
        return;
    m_dropped = open.size();
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_limits.stopGrace).count();
        m_log << "numbrook-server: stopped, dropping " << m_dropped << " open connection" << (m_dropped == 1 ? "" : "s")
              << " after the grace of " << seconds << " s" << std::endl;
    }
    for (const auto& c : open)
        c->drop();
}

void QuestionServer::logRequest(const std::string& remote, const std::string& method, const std::string& target,
                                int status, std::size_t bytes)
{
    const std::string shown = printable(remote) + " \"" + printable(method) + " " + printable(target) + "\" "
                              + std::to_string(status) + " " + std::to_string(bytes) + "\n";
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_log << shown << std::flush;
}

} // namespace server
