// One client connection: the read, handle, write loop and its deadlines.
#include "server/http/HttpSession.h"

#include <array>
#include <string_view>
#include <type_traits>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/ssl.hpp>

#include "server/http/AccessLogLine.h"
#include "server/http/HttpReplyHead.h"

namespace torva::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kReadChunk = 8 * 1024;
// After a refusal the rest of the client's upload is read and dropped for a moment, so the reply is
// not lost to a reset from unread data.
constexpr std::size_t kMaxLingerBytes = 1024 * 1024;
constexpr std::chrono::seconds kMaxLinger{2};
// The sum of head and body is held against this. A 300-byte head with a 16,000-byte body makes
// 16,300, not over 16,384, and goes out as one gathered write; with a 16,200-byte body the sum is
// 16,500 and the two are written one after the other.
constexpr std::size_t kTlsGatherLimit = 16 * 1024;
// Static storage matters here: the asynchronous write refers to these bytes after AfterParse has
// returned.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kFailureBody = "1003";
constexpr std::string_view kServerErrorBody = "1001";
constexpr const char* kTextType = "text/plain; charset=utf-8";
// Room for a few dozen hops; only the right end, the hops nearest this server, ever counts.
constexpr std::size_t kForwardedForLimit = 2048;

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// Only the two size limits get a status of their own; every other parse error, such as a malformed
// request line, becomes 400.
int StatusFor(const beast::error_code& error) {
    if (error == http::error::body_limit) return 413;
    if (error == http::error::header_limit) return 431;
    return 400;
}

// Only `a` is lowered, and only its ASCII letters, so `b` must be passed in lower case:
// "100-Continue" matches "100-continue", but an upper-case letter in `b` could never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The X-Forwarded-For lines as one list, in order. A list too long keeps its right-most whole
// entries: the left ones are what the client wrote itself.
template <class Fields>
std::string ForwardedFor(const Fields& fields) {
    std::string joined;
    // The field may stand on several lines: "a, b" followed by "c" gives "a, b, c".
    for (auto [line, end] = fields.equal_range("X-Forwarded-For"); line != end; ++line) {
        if (!joined.empty()) joined += ", ";
        joined.append(line->value());
    }
    if (joined.size() <= kForwardedForLimit) return joined;
    // The search starts where the last 2048 characters begin, and the entry found there is dropped
    // because it may be cut in half. With 3000 characters it starts at 952; a comma at 960
    // followed by one space keeps the text from 962 on. Without a comma in that stretch the result
    // is empty, not a partial entry.
    const std::size_t cut = joined.find(',', joined.size() - kForwardedForLimit);
    const std::size_t kept =
        cut == std::string::npos ? cut : joined.find_first_not_of(" \t", cut + 1);
    return kept == std::string::npos ? std::string() : joined.substr(kept);
}

}  // namespace

template <class Stream>
HttpSession<Stream>::HttpSession(Stream stream, const HttpSessionContext& context, std::string peer)
    : stream_(std::move(stream)),
      context_(context),
      executor_(stream_.get_executor()),
      peer_(std::move(peer)) {}

template <class Stream>
HttpSession<Stream>::~HttpSession() {
    // The destructor runs when the last pending handler lets go of its shared pointer, which can
    // happen on a handler thread as well as on the strand. Shared ownership is gone by now, so the
    // registry is given the plain pointer.
    context_.registry.Remove(this);
}

template <class Stream>
void HttpSession<Stream>::Start() {
    // This can't be done in the constructor: shared_from_this needs a shared pointer that already
    // owns the object.
    context_.registry.Add(this->shared_from_this());
    net::dispatch(executor_,
                  beast::bind_front_handler(&HttpSession::Begin, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::StopWhenIdle() {
    // The call may come from another thread, while phase_ belongs to the strand, so the check is
    // posted there. The bound shared pointer keeps the session alive until it has run.
    net::post(executor_,
              beast::bind_front_handler(&HttpSession::CloseIfIdle, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::CloseIfIdle() {
    // A request already begun is let finish; its reply says the connection closes.
    if (phase_ == Phase::Handshake || phase_ == Phase::Waiting || phase_ == Phase::Lingering)
        Close();
}

template <class Stream>
void HttpSession<Stream>::Begin() {
    // A stop may have begun before this connection was started; without this check it would go on
    // to wait for a request.
    if (context_.stopping) return Close();
    // The choice must be made at compile time, since a plain stream has no async_handshake to
    // compile.
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        phase_ = Phase::Handshake;
        beast::get_lowest_layer(stream_).expires_after(
            Seconds(context_.options.headerTimeoutSeconds));
        stream_.async_handshake(
            net::ssl::stream_base::server,
            beast::bind_front_handler(&HttpSession::OnHandshake, this->shared_from_this()));
    } else {
        NextRequest();
    }
}

template <class Stream>
void HttpSession<Stream>::OnHandshake(beast::error_code error) {
    // Close cancels the pending operation, but its handler still runs, and may even report success
    // if it was already queued. The completion handlers test the phase so that a closed connection
    // starts nothing new.
    if (phase_ == Phase::Closed) return;
    if (error) return Close();
    NextRequest();
}

template <class Stream>
void HttpSession<Stream>::NextRequest() {
    // A Beast parser reads one message only, so each request gets a fresh one, and its limits have
    // to be set again.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(kHeaderLimit));
    parser_->body_limit(context_.options.bodyLimit);
    // The last request's body string goes back to the parser: its capacity is reused.
    std::string recycled = std::move(request_.body);
    // The parser appends to the string it finds, so an old body left here would stand in front of
    // the new one. Clearing keeps the capacity.
    recycled.clear();
    parser_->get().body() = std::move(recycled);
    continueSent_ = false;
    phase_ = Phase::Waiting;
    // Bytes left over from the last read are parsed before reading again: the client may already
    // have sent all it means to and be waiting for the reply.
    if (buffer_.size() == 0) return ReadSome();
    phase_ = Phase::Header;  // a pipelined request is already here
    headerDeadline_ = Clock::now() + Seconds(context_.options.headerTimeoutSeconds);
    Parse();
}

// The header's deadline is a fixed moment, so sending it byte by byte gains no time. With the
// defaults, a first byte 9 s after the connection opens sets the deadline at 19 s, however many
// reads follow. Body reads and later waits get the idle time afresh on each read, so a slow upload
// may go on as long as something arrives within every 60 s.
template <class Stream>
void HttpSession<Stream>::SetReadDeadline() {
    auto& socket = beast::get_lowest_layer(stream_);
    const HttpServerOptions& options = context_.options;
    if (phase_ == Phase::Header) {
        socket.expires_at(headerDeadline_);
    } else if (phase_ == Phase::Waiting && firstRequest_) {
        socket.expires_after(Seconds(options.headerTimeoutSeconds));
    } else {
        socket.expires_after(Seconds(options.idleTimeoutSeconds));
    }
}

template <class Stream>
void HttpSession<Stream>::ReadSome() {
    SetReadDeadline();
    stream_.async_read_some(
        buffer_.prepare(kReadChunk),
        beast::bind_front_handler(&HttpSession::OnRead, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::OnRead(beast::error_code error, std::size_t size) {
    if (phase_ == Phase::Closed) return;
    if (error) return Close();  // end of stream, timeout, reset, truncated TLS: nothing to answer
    // Only the bytes that arrived become readable; the rest of the prepared 8 KB is left out.
    buffer_.commit(size);
    if (phase_ == Phase::Waiting) {
        phase_ = Phase::Header;
        headerDeadline_ = Clock::now() + Seconds(context_.options.headerTimeoutSeconds);
    }
    Parse();
}

template <class Stream>
void HttpSession<Stream>::Parse() {
    beast::error_code error;
    // One put may stop after the header or a piece of the body with bytes still unread, hence the
    // loop. It ends once the message is complete, and whatever follows stays in buffer_ for
    // NextRequest.
    while (!parser_->is_done() && buffer_.size() > 0) {
        const std::size_t used = parser_->put(buffer_.data(), error);
        buffer_.consume(used);
        // An incomplete element is no failure: its unused bytes stay in buffer_ and are offered
        // again, together with what the next read brings.
        if (error == http::error::need_more) {
            error = {};
            break;
        }
        // Without the test for zero, a put that takes nothing and reports no error would loop
        // forever.
        if (error || used == 0) break;
    }
    // A body too large is found at the header's end: the request line is known by then.
    if (error)
        return Refuse(StatusFor(error),
                      parser_->is_header_done() || error == http::error::body_limit);
    AfterParse();
}

template <class Stream>
void HttpSession<Stream>::MarkHeaderDone() {
    // AfterParse calls this after every read of the body. Returning early keeps requestStart_ at
    // the header's end, so the logged time includes the upload.
    if (phase_ == Phase::Body) return;
    phase_ = Phase::Body;
    requestStart_ = Clock::now();
}

template <class Stream>
void HttpSession<Stream>::AfterParse() {
    if (parser_->is_header_done()) MarkHeaderDone();
    if (parser_->is_done()) return Handle();
    // A request already complete was handled above, so the interim reply goes out only while part
    // of the body is still due, and once per request.
    if (parser_->is_header_done() && !continueSent_ && WantsContinue()) {
        continueSent_ = true;
        // A deadline on the stream stays in force until it is set again; without this the write
        // would run under what is left of the header's time.
        beast::get_lowest_layer(stream_).expires_after(
            Seconds(context_.options.idleTimeoutSeconds));
        net::async_write(
            stream_, net::buffer(kContinue.data(), kContinue.size()),
            beast::bind_front_handler(&HttpSession::OnContinueWritten, this->shared_from_this()));
        return;
    }
    ReadSome();
}

template <class Stream>
bool HttpSession<Stream>::WantsContinue() const {
    const auto& message = parser_->get();
    // HTTP/1.0 has no interim replies, so such a client is not sent one. A missing field reads as
    // empty and doesn't match.
    return message.version() >= 11 && EqualsNoCase(message[http::field::expect], "100-continue");
}

template <class Stream>
void HttpSession<Stream>::OnContinueWritten(beast::error_code error, std::size_t) {
    if (phase_ == Phase::Closed) return;
    if (error) return Close();
    ReadSome();
}

template <class Stream>
void HttpSession<Stream>::Handle() {
    phase_ = Phase::Replying;
    auto& message = parser_->get();
    const std::string_view target = message.target();
    const std::size_t mark = target.find('?');
    request_.method.assign(message.method_string());
    // "/a?b=1" gives the path "/a" and the query "b=1". Without a '?' the mark is npos, which
    // makes the whole target the path. A second '?' stays in the query.
    request_.path.assign(target.substr(0, mark));
    request_.query.assign(mark == std::string_view::npos ? std::string_view()
                                                         : target.substr(mark + 1));
    request_.contentType.assign(message[http::field::content_type]);
    request_.body = std::move(message.body());
    request_.peer.assign(peer_);
    request_.forwardedFor = ForwardedFor(message);
    clientHttp10_ = message.version() == 10;
    headRequest_ = message.method() == http::verb::head;
    const bool keepAlive = parser_->keep_alive() && !context_.stopping;
    const auto& onHandlerThreads = context_.options.onHandlerThreads;
    // Without a pool, or when the predicate declines the request, the handler runs right here and
    // holds this I/O thread until it returns.
    if (context_.handlers == nullptr || (onHandlerThreads && !onHandlerThreads(request_))) {
        reply_ = CallHandler();
        return WriteReply(keepAlive);
    }
    if (auto ready = CallReadyHandler()) {
        reply_ = std::move(*ready);
        return WriteReply(keepAlive);
    }
    // The connection does nothing else while it replies, so the handler thread has the request
    // and the reply to itself; the tracked executor keeps this connection's thread running until
    // the reply is back.
    auto back = net::prefer(executor_, net::execution::outstanding_work.tracked);
    // The reply takes two hops: the pool runs the handler, then the write is posted back to the
    // strand, where the stream and phase_ may be touched. A throwing handler still brings back a
    // reply, because CallHandler turns the exception into a 500.
    net::post(*context_.handlers, [self = this->shared_from_this(), back, keepAlive] {
        self->reply_ = self->CallHandler();
        net::post(back, [self, keepAlive] {
            if (self->phase_ != Phase::Closed) self->WriteReply(keepAlive);
        });
    });
}

template <class Stream>
std::optional<HttpReply> HttpSession<Stream>::CallReadyHandler() {
    if (context_.ready == nullptr) return std::nullopt;
    try {
        return (*context_.ready)(request_);
    } catch (...) {
        return std::nullopt;  // the handler threads answer it, and judge the failure
    }
}

template <class Stream>
HttpReply HttpSession<Stream>::CallHandler() {
    // An exception let through would leave the run loop of the thread it happened on, not just
    // this request.
    try {
        return context_.handler(request_);
    } catch (...) {
        // The exception's text stays out of the log: it may quote what the client sent.
        HttpReply failed;
        failed.status = 500;
        failed.contentType = kTextType;
        failed.body = kServerErrorBody;
        // The code goes to the access log, while the client gets the body "1001".
        failed.code = "exception";
        return failed;
    }
}

template <class Stream>
void HttpSession<Stream>::Refuse(int status, bool known) {
    // If the header never ended, requestStart_ still belongs to an earlier request or was never
    // set, and the logged duration would be meaningless.
    if (phase_ != Phase::Body) requestStart_ = Clock::now();
    phase_ = Phase::Replying;
    request_.method.assign(known ? parser_->get().method_string() : std::string_view());
    const std::string_view target = known ? parser_->get().target() : std::string_view();
    request_.path.assign(target.substr(0, target.find('?')));
    clientHttp10_ = known && parser_->get().version() == 10;
    // The flag may be left from an earlier HEAD request, which would hold back the body whose
    // length the head announces.
    headRequest_ = false;
    reply_.status = status;
    reply_.contentType = kTextType;
    reply_.body.assign(kFailureBody);
    reply_.code.assign(kFailureBody);
    // After a parse error the start of a next request can't be found in the stream, so the
    // connection is not kept.
    WriteReply(false);
}

template <class Stream>
void HttpSession<Stream>::WriteReply(bool keepAlive) {
    keepAlive_ = keepAlive;
    reply_.status = UsableStatus(reply_.status);
    // This comes before the size is taken, so that the head and the bytes sent agree.
    if (StatusHasNoBody(reply_.status)) reply_.body.clear();
    // Kept before the write (and written out within the log's flush time), so a kept line is
    // there by the time the client has its reply.
    const std::chrono::duration<double, std::milli> taken = Clock::now() - requestStart_;
    context_.log.WriteSoon(FormatAccessLogLine(request_.method, request_.path, reply_.status,
                                               reply_.code, taken.count()));
    // The head gets the body's real size even for HEAD, while bodySize below becomes 0: a 500-byte
    // reply is announced as 500 and none of it is sent.
    FormatReplyHead(
        {reply_.status, reply_.contentType, reply_.body.size(), keepAlive, clientHttp10_}, head_);
    const std::size_t bodySize = headRequest_ ? 0 : reply_.body.size();
    // Set once for the whole reply: with the default, head and body together must be written
    // within 60 s, even when they go as two writes.
    beast::get_lowest_layer(stream_).expires_after(Seconds(context_.options.idleTimeoutSeconds));
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        // Beast's TLS stream stalls on a gathered write whose first buffer is used up while the
        // next is over 16 KB; a large reply goes as head, then body.
        if (head_.size() + bodySize > kTlsGatherLimit) {
            net::async_write(
                stream_, net::buffer(head_),
                beast::bind_front_handler(&HttpSession::OnHeadWritten, this->shared_from_this()));
            return;
        }
    }
    const std::array<net::const_buffer, 2> buffers{net::buffer(head_),
                                                   net::buffer(reply_.body.data(), bodySize)};
    net::async_write(stream_, buffers,
                     beast::bind_front_handler(&HttpSession::OnWritten, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::OnHeadWritten(beast::error_code error, std::size_t size) {
    // Failures take the same way out as a finished reply, so closing is decided in OnWritten
    // alone.
    if (error || phase_ == Phase::Closed) return OnWritten(error, size);
    net::async_write(stream_,
                     net::buffer(reply_.body.data(), headRequest_ ? 0 : reply_.body.size()),
                     beast::bind_front_handler(&HttpSession::OnWritten, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::OnWritten(beast::error_code error, std::size_t) {
    if (phase_ == Phase::Closed) return;
    if (error) return Close();
    // From now on a wait for a request gets the idle time instead of the shorter first-request
    // time.
    firstRequest_ = false;
    // A stop may have come after the head was formatted as keep-alive, so the flag is tested
    // again.
    if (!keepAlive_ || context_.stopping) return Linger();
    NextRequest();
}

template <class Stream>
void HttpSession<Stream>::Linger() {
    phase_ = Phase::Lingering;
    parser_.reset();
    buffer_.clear();
    auto& socket = beast::get_lowest_layer(stream_);
    beast::error_code error;
    // Ending only the sending side tells the client that the reply is complete, while its
    // remaining upload can still be read.
    socket.socket().shutdown(net::socket_base::shutdown_send, error);
    if (error) return Close();
    lingered_ = 0;
    const auto idle = Seconds(context_.options.idleTimeoutSeconds);
    // The shorter of the two applies: 2 s with the default idle time of 60 s, 1 s if that is set
    // to 1. OnLinger doesn't renew it, so it bounds the whole linger and not each read.
    socket.expires_after(idle < kMaxLinger ? idle
                                           : std::chrono::steady_clock::duration(kMaxLinger));
    // This reads the TCP layer directly, also under TLS, as the bytes are thrown away and need no
    // decrypting. They are never committed, so each read reuses the same space.
    socket.async_read_some(
        buffer_.prepare(kReadChunk),
        beast::bind_front_handler(&HttpSession::OnLinger, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::OnLinger(beast::error_code error, std::size_t size) {
    if (phase_ == Phase::Closed) return;
    lingered_ += size;
    // With full 8 KB reads, 128 of them reach the limit exactly and the 129th closes the
    // connection. The client closing its side ends it sooner, as an error.
    if (error || lingered_ > kMaxLingerBytes) return Close();
    beast::get_lowest_layer(stream_).async_read_some(
        buffer_.prepare(kReadChunk),
        beast::bind_front_handler(&HttpSession::OnLinger, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::Close() {
    // The phase is set before the socket closes, so handlers of the cancelled operations find it
    // and return at once.
    phase_ = Phase::Closed;
    beast::get_lowest_layer(stream_).close();
}

// The header declares these two instantiations extern and the member definitions are in this file,
// so another stream type would need its own line here.
template class HttpSession<PlainStream>;
template class HttpSession<TlsStream>;

}  // namespace torva::server
