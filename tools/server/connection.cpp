// Reading, answering and closing one connection. Everything here runs on the connection's event loop, so
// its state needs no lock; stopWhenIdle(), drop() and closeIfLate() post themselves onto it.
#include "tools/server/connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

// Whatever a client sends after an answer that ends the connection is read and dropped up to this much
// or this long; then the socket closes either way.
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr auto kLingerTime = std::chrono::seconds(1);

// Room for the header block and a little of what follows it on the same connection.
constexpr std::size_t kBufferSlack = 4096;

// On every answer: a browser takes each body as the type it is sent with, never as what it looks like.
const std::pair<const char*, const char*> kNoSniff { "X-Content-Type-Options", "nosniff" };

std::string text(beast::string_view view)
{
    return std::string(view.data(), view.size());
}

// The error of a call on the bare socket that failed with `error`, as the loop's own calls give it.
beast::error_code bareSocketError(int error)
{
    if (error == EAGAIN || error == EWOULDBLOCK)
        return net::error::would_block;
    return beast::error_code(error, boost::system::system_category());
}

} // namespace

Connection::Connection(net::io_context& io, int descriptor, net::ip::tcp protocol, std::string remote,
                       ConnectionHost& host, const ConnectionLimits& limits, Role role)
    : m_socket(io.get_executor()),
      m_descriptor(descriptor),
      m_protocol(protocol),
      m_remote(std::move(remote)),
      m_host(host),
      m_limits(limits),
      m_role(role),
      m_buffer(limits.headerBytes + kBufferSlack)
{
}

Connection::~Connection()
{
    if (!m_attached && !m_closed)
        ::close(m_descriptor);
    m_host.connectionClosed(this);
}

void Connection::start()
{
    if (m_role == Role::RefuseBusy) {
        refuse(503, "-", "-", m_remote);
        return;
    }
    readRequest();
}

bool Connection::attach()
{
    if (m_attached)
        return true;
    beast::error_code ec;
    m_socket.assign(m_protocol, m_descriptor, ec);
    if (ec) {
        // The loop could not take it (out of memory): the connection ends here.
        closeSocket();
        return false;
    }
    m_attached = true;
    return true;
}

void Connection::readAvailable(beast::error_code& ec)
{
    const std::size_t room = beast::read_size(m_buffer, m_buffer.max_size() - m_buffer.size());
    const auto into = m_buffer.prepare(room);
    ssize_t n;
    do
        n = ::recv(m_descriptor, into.data(), into.size(), MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        m_buffer.commit(static_cast<std::size_t>(n));
        ec = {};
    } else if (n == 0) {
        ec = net::error::eof;
    } else {
        ec = bareSocketError(errno);
    }
}

std::size_t Connection::writeAvailable(const std::array<net::const_buffer, 2>& buffers, beast::error_code& ec)
{
    std::array<iovec, 2> parts {};
    for (std::size_t i = 0; i < buffers.size(); ++i)
        parts[i] = { const_cast<void*>(buffers[i].data()), buffers[i].size() };
    msghdr message {};
    message.msg_iov = parts.data();
    message.msg_iovlen = buffers[1].size() > 0 ? 2 : 1;
    ssize_t n;
    do
        n = ::sendmsg(m_descriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n >= 0) {
        ec = {};
        return static_cast<std::size_t>(n);
    }
    ec = bareSocketError(errno);
    return 0;
}

void Connection::stopWhenIdle()
{
    net::post(m_socket.get_executor(), [self = shared_from_this()] {
        self->m_stopping = true;
        if (self->m_reading && !self->requestUnderWay())
            self->close();
    });
}

void Connection::drop()
{
    net::post(m_socket.get_executor(), [self = shared_from_this()] { self->close(); });
}

bool Connection::requestUnderWay() const
{
    return !m_reading || m_buffer.size() > 0 || (m_parser && m_parser->got_some());
}

void Connection::setDeadline(std::chrono::milliseconds fromNow)
{
    m_deadline = (std::chrono::steady_clock::now() + fromNow).time_since_epoch().count();
}

void Connection::closeIfLate(std::chrono::steady_clock::time_point now)
{
    const auto deadline = m_deadline.load();
    if (deadline == 0 || now.time_since_epoch().count() < deadline)
        return;
    net::post(m_socket.get_executor(), [self = shared_from_this()] {
        const auto late = self->m_deadline.load();
        if (self->m_closed || late == 0 || std::chrono::steady_clock::now().time_since_epoch().count() < late)
            return;
        if (self->m_reading && self->requestUnderWay()) {
            // Nothing is sent to a client that could not finish its request in time; the log still says so.
            std::string method;
            std::string target;
            self->describeRequest(method, target);
            self->m_host.logRequest("-", method, target, 408, 0);
        }
        self->close();
    });
}

void Connection::readRequest()
{
    if (m_closed)
        return;
    m_reading = true;
    // One deadline for the wait and the whole request: a client that sends a byte now and then gains nothing.
    setDeadline(m_limits.requestTime);
    // What has come already is read at once: a wait would cost the loop a round of its own.
    if (m_buffer.size() == 0) {
        beast::error_code ec;
        readAvailable(ec);
        if (ec == net::error::eof)
            ec = http::error::end_of_stream;
        if (ec && ec != net::error::would_block) {
            onRead(ec);
            return;
        }
    }
    if (m_buffer.size() > 0) {
        readRequestNow();
        return;
    }
    // An idle connection holds neither buffer nor parser until its client sends something.
    m_parser.reset();
    m_buffer.shrink_to_fit();
    if (!attach())
        return;
    m_socket.async_wait(net::ip::tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
        if (self->m_closed)
            return;
        if (ec) {
            self->close();
            return;
        }
        self->readRequestNow();
    });
}

void Connection::readRequestNow()
{
    m_parser = std::make_unique<http::request_parser<http::string_body>>();
    m_parser->header_limit(static_cast<std::uint32_t>(m_limits.headerBytes + kBufferSlack));
    m_parser->body_limit(m_limits.bodyBytes);
    m_scanned = 0;
    readHeaderBlock();
}

void Connection::readHeaderBlock()
{
    // The whole block is gathered before the parser sees it: the parser bounds only what it holds at once,
    // and takes field after field out of the buffer, so an endless run of empty fields would pass it. Here
    // every byte counts, whatever the lines hold.
    const auto data = m_buffer.cdata();
    const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
    const auto end = bytes.find("\r\n\r\n", m_scanned < 3 ? 0 : m_scanned - 3);
    m_scanned = bytes.size();
    if (end != std::string_view::npos && end + 4 <= m_limits.headerBytes) {
        onHeaderBlock();
        return;
    }
    if (end != std::string_view::npos || bytes.size() >= m_limits.headerBytes) {
        onRead(http::error::header_limit);
        return;
    }
    if (!attach())
        return;
    // A little at a time: most header blocks are a few hundred bytes.
    const std::size_t room = beast::read_size(m_buffer, m_buffer.max_size() - m_buffer.size());
    m_socket.async_read_some(m_buffer.prepare(room), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        if (self->m_closed)
            return;
        self->m_buffer.commit(n);
        if (ec == net::error::eof)
            ec = self->requestUnderWay() ? http::error::partial_message : http::error::end_of_stream;
        if (ec) {
            self->onRead(ec);
            return;
        }
        self->readHeaderBlock();
    });
}

void Connection::onHeaderBlock()
{
    beast::error_code ec;
    const std::size_t used = m_parser->put(m_buffer.cdata(), ec);
    m_buffer.consume(used);
    if (!ec && !m_parser->is_header_done())
        ec = http::error::bad_line_ending;
    if (ec) {
        onRead(ec);
        return;
    }
    if (const int status = headerRefusal()) {
        m_reading = false;
        refuse(status, text(m_parser->get().method_string()), text(m_parser->get().target()), m_remote);
        return;
    }
    if (m_parser->is_done()) {
        onRead({});
        return;
    }
    if (!attach())
        return;
    http::async_read(m_socket, m_buffer, *m_parser,
                     [self = shared_from_this()](beast::error_code read, std::size_t) { self->onRead(read); });
}

int Connection::headerRefusal() const
{
    const auto& message = m_parser->get();
    // A body framed by anything but a last coding of chunked has no end the server could find, and what
    // follows it would be taken for the next request (RFC 9112, 6.1 and 6.3).
    if (message.count(http::field::transfer_encoding) > 0 && (message.version() < 11 || !m_parser->chunked()))
        return 400;
    // RFC 9112, 3.2: HTTP/1.1 names exactly one host; no version names two.
    const auto hosts = message.count(http::field::host);
    if (hosts > 1 || (hosts == 0 && message.version() >= 11))
        return 400;
    return 0;
}

void Connection::describeRequest(std::string& method, std::string& target) const
{
    // The parser takes the request line as soon as it is whole, before the headers.
    if (m_parser && !m_parser->get().method_string().empty()) {
        method = text(m_parser->get().method_string());
        target = text(m_parser->get().target());
    } else {
        requestLineFromBuffer(method, target);
    }
}

void Connection::requestLineFromBuffer(std::string& method, std::string& target) const
{
    const auto data = m_buffer.cdata();
    const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
    const std::string_view line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), RequestHandler::kMaxTargetBytes));
    const auto space = line.find(' ');
    method = std::string(line.substr(0, space));
    if (space != std::string_view::npos) {
        const std::string_view rest = line.substr(space + 1);
        target = std::string(rest.substr(0, rest.find(' ')));
    }
    if (method.empty())
        method = "-";
    if (target.empty())
        target = "-";
}

void Connection::onRead(beast::error_code ec)
{
    if (m_closed)
        return;
    if (!ec) {
        m_reading = false;
        answer();
        return;
    }
    const bool underWay = requestUnderWay();
    m_reading = false;
    if (ec == http::error::end_of_stream || ec == net::error::operation_aborted || !underWay) {
        close();
        return;
    }
    // The request line is read once it ends, whether or not the parser has been given it.
    const auto data = m_buffer.cdata();
    const bool lineRead = (m_parser && !m_parser->get().method_string().empty())
                          || std::string_view(static_cast<const char*>(data.data()), data.size()).find("\r\n")
                                 != std::string_view::npos;
    std::string method;
    std::string target;
    describeRequest(method, target);
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        refuse(lineRead ? 431 : 414, method, target, "-");
    } else if (ec == http::error::body_limit) {
        refuse(413, method, target, m_remote);
    } else if (ec == net::error::connection_reset || ec == net::error::broken_pipe || ec == net::error::eof) {
        close();
    } else {
        refuse(400, method, target, "-");
    }
}

void Connection::answer()
{
    const auto& message = m_parser->get();
    Request request;
    request.method = text(message.method_string());
    request.target = text(message.target());
    for (const auto& field : message)
        request.headers.emplace_back(text(field.name_string()), text(field.value()));
    Response response = m_host.handler().answer(request);
    const bool keepAlive = message.keep_alive() && !m_stopping;
    const unsigned version = message.version();
    m_parser.reset();
    const Payload payload = response.status == 304 ? Payload::NoBody
                            : request.method == "HEAD" ? Payload::HeadOnly
                                                       : Payload::Whole;

    if (!response.file.empty() && payload == Payload::Whole) {
        auto out = std::make_shared<http::response<http::file_body>>(static_cast<http::status>(response.status), version);
        beast::error_code ec;
        out->body().open(response.file.c_str(), beast::file_mode::scan, ec);
        if (!ec) {
            for (const auto& [name, value] : response.headers)
                out->set(name, value);
            out->set(kNoSniff.first, kNoSniff.second);
            out->keep_alive(keepAlive);
            out->prepare_payload();
            m_host.logRequest(m_remote, request.method, request.target, response.status,
                              static_cast<std::size_t>(out->body().size()));
            send(std::move(out), keepAlive);
            return;
        }
        // Gone since it was resolved.
        response = RequestHandler::plain(404, "Not found.");
    }
    const std::size_t bodyBytes = payload != Payload::Whole ? 0
                                  : response.sharedBody.empty() ? response.body.size()
                                                                : response.sharedBody.size();
    m_host.logRequest(m_remote, request.method, request.target, response.status, bodyBytes);
    sendText(std::move(response), keepAlive, version, payload);
}

void Connection::sendText(Response response, bool keepAlive, unsigned version, Payload payload)
{
    // Written out here rather than by a serializer: ten thousand answers under way hold little more than
    // their header lines, and a bank's text is shared, never copied.
    struct Outgoing {
        std::string head;
        std::string body;
        std::string_view shared;
    };
    auto out = std::make_shared<Outgoing>();
    out->body = std::move(response.body);
    out->shared = response.sharedBody.empty() ? std::string_view(out->body) : response.sharedBody;
    const auto reason = http::obsolete_reason(static_cast<http::status>(response.status));
    out->head = (version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ") + std::to_string(response.status) + " "
                + std::string(reason.data(), reason.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out->head += name + ": " + value + "\r\n";
    out->head += std::string(kNoSniff.first) + ": " + kNoSniff.second + "\r\n";
    if (payload != Payload::NoBody) {
        const std::uint64_t length = response.file.empty() ? out->shared.size() : response.fileSize;
        out->head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    if (!keepAlive)
        out->head += "Connection: close\r\n";
    else if (version == 10)
        out->head += "Connection: keep-alive\r\n";
    out->head += "\r\n";
    if (payload != Payload::Whole)
        out->shared = {};
    m_response = out;
    setDeadline(m_limits.writeTime);
    std::array<net::const_buffer, 2> buffers { net::buffer(out->head), net::buffer(out->shared.data(), out->shared.size()) };
    // Most answers leave in one call: only what the socket does not take at once waits on the loop.
    beast::error_code ec;
    std::size_t sent = writeAvailable(buffers, ec);
    if (ec && ec != net::error::would_block) {
        onWritten(ec, keepAlive);
        return;
    }
    if (sent == buffers[0].size() + buffers[1].size()) {
        if (!keepAlive) {
            onWritten({}, false);
            return;
        }
        // The next request is read from the loop, not from here: requests one after another on a connection
        // would otherwise nest calls without end.
        net::post(m_socket.get_executor(), [self = shared_from_this()] { self->onWritten({}, true); });
        return;
    }
    for (auto& b : buffers) {
        const std::size_t skip = std::min(sent, b.size());
        b += skip;
        sent -= skip;
    }
    if (!attach())
        return;
    net::async_write(m_socket, buffers, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
        self->onWritten(ec, keepAlive);
    });
}

template <class Response>
void Connection::send(std::shared_ptr<Response> response, bool keepAlive)
{
    m_response = response;
    setDeadline(m_limits.writeTime);
    if (!attach())
        return;
    http::async_write(m_socket, *response, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
        self->onWritten(ec, keepAlive);
    });
}

void Connection::onWritten(beast::error_code ec, bool keepAlive)
{
    m_response.reset();
    if (m_closed)
        return;
    if (ec) {
        close();
        return;
    }
    if (keepAlive && !m_stopping) {
        readRequest();
        return;
    }
    // A client that asked to close has sent all it will, and loses nothing to a close now. One that may still
    // be sending (a refused request, pipelined requests when the server stops) could lose the answer to a
    // reset: what it sends is read out first.
    if (!m_refused && !m_stopping && m_buffer.size() == 0) {
        closeSocket();
        return;
    }
    lingerThenClose();
}

void Connection::refuse(int status, const std::string& method, const std::string& target, const std::string& remote)
{
    Response response = RequestHandler::refusal(status);
    m_refused = true;
    m_host.logRequest(remote, method, target, status, response.body.size());
    // What was read of the request is of no more use.
    m_parser.reset();
    m_buffer.consume(m_buffer.size());
    sendText(std::move(response), false, 11);
}

void Connection::lingerThenClose()
{
    if (m_closed || !attach())
        return;
    beast::error_code ignored;
    m_socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    if (m_lingered == 0) {
        m_parser.reset();
        m_buffer.consume(m_buffer.size());
        m_buffer.shrink_to_fit();
        setDeadline(kLingerTime);
    }
    if (!m_drain)
        m_drain = std::make_unique<std::array<char, 256>>();
    m_socket.async_read_some(net::buffer(*m_drain), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        self->m_lingered += n + 1;
        if (ec || self->m_lingered > kLingerBytes) {
            self->close();
            return;
        }
        self->lingerThenClose();
    });
}

void Connection::close()
{
    if (m_closed)
        return;
    ::shutdown(m_descriptor, SHUT_RDWR);
    closeSocket();
}

void Connection::closeSocket()
{
    if (m_closed)
        return;
    m_closed = true;
    if (!m_attached) {
        ::close(m_descriptor);
        return;
    }
    beast::error_code ignored;
    m_socket.close(ignored);
}

} // namespace server
