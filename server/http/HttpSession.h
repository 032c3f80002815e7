// One client connection, plain or TLS: reads requests one after another (keep-alive), hands each to
// the handler and writes its reply, with the header, idle and body deadlines, the body limit and
// the graceful stop. Everything runs on the connection's strand.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "server/http/HttpConnection.h"
#include "server/http/HttpSessionContext.h"
#include "server/services/HttpMessage.h"

namespace torva::server {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

template <class Stream>
class HttpSession final : public HttpConnection,
                          public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    HttpSession(Stream stream, const HttpSessionContext& context, std::string peer);
    ~HttpSession() override;
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Registers the connection and starts it on its strand.
    void Start();
    void StopWhenIdle() override;

private:
    using Clock = std::chrono::steady_clock;
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    enum class Phase { Handshake, Waiting, Header, Body, Replying, Lingering, Closed };

    void Begin();
    void CloseIfIdle();
    void OnHandshake(boost::beast::error_code error);
    void NextRequest();
    void ReadSome();
    void OnRead(boost::beast::error_code error, std::size_t size);
    void Parse();
    void AfterParse();
    void MarkHeaderDone();
    bool WantsContinue() const;
    void OnContinueWritten(boost::beast::error_code error, std::size_t size);
    void Handle();
    HttpReply CallHandler();
    // The reply the ready handler gives at once, if any.
    std::optional<HttpReply> CallReadyHandler();
    void Refuse(int status, bool requestLineKnown);
    void WriteReply(bool keepAlive);
    void OnHeadWritten(boost::beast::error_code error, std::size_t size);
    void OnWritten(boost::beast::error_code error, std::size_t size);
    void Linger();
    void OnLinger(boost::beast::error_code error, std::size_t size);
    void Close();
    void SetReadDeadline();

    Stream stream_;
    HttpSessionContext context_;
    boost::asio::any_io_executor executor_;
    std::string peer_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    HttpRequest request_;
    HttpReply reply_;
    std::string head_;
    Phase phase_ = Phase::Handshake;
    bool firstRequest_ = true;
    bool continueSent_ = false;
    bool keepAlive_ = false;
    bool clientHttp10_ = false;
    bool headRequest_ = false;
    std::size_t lingered_ = 0;
    Clock::time_point headerDeadline_;
    Clock::time_point requestStart_;
};

extern template class HttpSession<PlainStream>;
extern template class HttpSession<TlsStream>;

}  // namespace torva::server
