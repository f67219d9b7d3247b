// Reading, answering and closing one connection. Everything here runs on the connection's strand, so its
// state needs no lock; stopWhenIdle() and drop() post themselves onto it.
#include "tools/server/connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>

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

std::string text(beast::string_view view)
{
    return std::string(view.data(), view.size());
}

} // namespace

Connection::Connection(net::ip::tcp::socket&& socket, std::string remote, ConnectionHost& host,
                       const ConnectionLimits& limits, Role role)
    : m_stream(std::move(socket)),
      m_remote(std::move(remote)),
      m_host(host),
      m_limits(limits),
      m_role(role),
      m_buffer(limits.headerBytes + kBufferSlack)
{
}

Connection::~Connection()
{
    if (m_role == Role::Serve)
        m_host.connectionClosed(this, m_remote);
}

void Connection::start()
{
    net::post(m_stream.get_executor(), [self = shared_from_this()] {
        if (self->m_role == Role::RefuseBusy) {
            self->refuse(503, "-", "-", self->m_remote);
            return;
        }
        self->readRequest();
    });
}

void Connection::stopWhenIdle()
{
    net::post(m_stream.get_executor(), [self = shared_from_this()] {
        self->m_stopping = true;
        if (self->m_reading && !self->requestUnderWay())
            self->close();
    });
}

void Connection::drop()
{
    net::post(m_stream.get_executor(), [self = shared_from_this()] { self->close(); });
}

bool Connection::requestUnderWay() const
{
    return !m_reading || m_buffer.size() > 0 || (m_parser && m_parser->got_some());
}

void Connection::readRequest()
{
    if (m_closed)
        return;
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(m_limits.headerBytes));
    m_parser->body_limit(m_limits.bodyBytes);
    m_reading = true;
    // One deadline for the wait and the whole request: a client that sends a byte now and then gains nothing.
    m_stream.expires_after(m_limits.requestTime);
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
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
    // The parser takes the request line as soon as it is whole, before the headers.
    const bool lineRead = !m_parser->get().method_string().empty();
    std::string method;
    std::string target;
    if (lineRead) {
        method = text(m_parser->get().method_string());
        target = text(m_parser->get().target());
    } else {
        requestLineFromBuffer(method, target);
    }
    if (ec == beast::error::timeout) {
        // Nothing is sent to a client that could not finish its request in time; the log still says so.
        m_host.logRequest("-", method, target, 408, 0);
        close();
    } else if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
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

    if (!response.file.empty()) {
        auto out = std::make_shared<http::response<http::file_body>>(static_cast<http::status>(response.status), version);
        beast::error_code ec;
        out->body().open(response.file.c_str(), beast::file_mode::scan, ec);
        if (!ec) {
            for (const auto& [name, value] : response.headers)
                out->set(name, value);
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
    auto out = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), version);
    for (const auto& [name, value] : response.headers)
        out->set(name, value);
    out->body() = std::move(response.body);
    out->keep_alive(keepAlive);
    out->prepare_payload();
    m_host.logRequest(m_remote, request.method, request.target, response.status, out->body().size());
    send(std::move(out), keepAlive);
}

template <class Response>
void Connection::send(std::shared_ptr<Response> response, bool keepAlive)
{
    m_response = response;
    m_stream.expires_after(m_limits.writeTime);
    http::async_write(m_stream, *response, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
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
    lingerThenClose();
}

void Connection::refuse(int status, const std::string& method, const std::string& target, const std::string& remote)
{
    Response response = RequestHandler::refusal(status);
    m_host.logRequest(remote, method, target, status, response.body.size());
    auto out = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
    for (const auto& [name, value] : response.headers)
        out->set(name, value);
    out->body() = std::move(response.body);
    out->keep_alive(false);
    out->prepare_payload();
    // What was read of the request is of no more use.
    m_parser.reset();
    m_buffer.consume(m_buffer.size());
    send(std::move(out), false);
}

void Connection::lingerThenClose()
{
    if (m_closed)
        return;
    beast::error_code ignored;
    m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    m_buffer.consume(m_buffer.size());
    if (m_lingered == 0)
        m_stream.expires_after(kLingerTime);
    m_stream.async_read_some(m_buffer.prepare(std::min<std::size_t>(4096, m_buffer.max_size())),
                             [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                 self->m_lingered += n + 1;
                                 if (ec || self->m_lingered > kLingerBytes) {
                                     self->close();
                                     return;
                                 }
                                 self->m_buffer.consume(self->m_buffer.size());
                                 self->lingerThenClose();
                             });
}

void Connection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    beast::error_code ignored;
    m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    m_stream.close();
}

} // namespace server
