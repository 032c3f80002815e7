// The server's HTTPS transport: an asynchronous HTTP/1.1 server over Boost.Beast and Boost.Asio
// that reads each request, hands it to one handler on an I/O thread and writes the handler's reply.
// It knows nothing of paths or games: routing and storage live behind the handler.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/services/HttpMessage.h"
#include "server/services/ServerLog.h"

namespace torva::server {

struct HttpServerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 0;  // 0 picks a free port; Port() tells which
    // Plain HTTP is allowed on a loopback address only, behind a TLS proxy.
    bool tls = true;
    std::string certFile, keyFile;  // PEM chain and key, for tls
    int threads = 4;
    // 0: handlers run on the I/O threads. Otherwise a pool of this many threads runs them, so more
    // requests can wait on a database than there are I/O threads, and a slow one holds up no other
    // connection.
    int handlerThreads = 0;
    // With handler threads, whether a request goes to them; none: every request does. The others
    // are handled on their I/O thread, without the hand-over's two thread wake-ups.
    std::function<bool(const HttpRequest&)> onHandlerThreads;
    std::size_t bodyLimit = 256 * 1024;
    double headerTimeoutSeconds =
        10;  // from a request's first byte (or the connection) to its header's end
    double idleTimeoutSeconds = 60;  // a keep-alive connection waiting for its next request
    double stopGraceSeconds = 10;    // how long Stop lets requests in flight finish
    // Open connections at most; 0: no cap. A connection beyond it is closed as soon as it is
    // accepted, before its handshake, and the longest-open connection is asked to close once idle,
    // so a player retrying finds room while the descriptors last.
    int maxConnections = 0;
};

// Called on an I/O thread or a handler thread, several at once: it must be thread-safe. It may
// block briefly.
using RequestHandler = std::function<HttpReply(const HttpRequest&)>;
// Answers on the I/O thread a request whose reply is ready without waiting for anything (a table
// poll answered from memory), sparing it the trip to a handler thread; none: the handler threads
// answer it. Asked only when there are handler threads; thread-safe, never blocks.
using ReadyHandler = std::function<std::optional<HttpReply>(const HttpRequest&)>;

class HttpServer {
public:
    HttpServer(HttpServerOptions options, RequestHandler handler, ServerLog& log);
    ~HttpServer();  // stops and joins
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before Start.
    void SetReadyHandler(ReadyHandler ready);
    // Binds, listens and starts the threads; false with `error` set when any step fails.
    bool Start(std::string& error);
    unsigned short Port() const;
    // Stops accepting, closes idle connections, lets requests in flight write their replies and
    // gives up on the rest after stopGraceSeconds. Returns at once; Wait() joins. Not from a
    // handler's thread followed by Wait().
    void Stop();
    void Wait();

private:
    struct Core;
    std::unique_ptr<Core> core_;
};

}  // namespace torva::server
