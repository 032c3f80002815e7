// The listening side of the transport: the acceptor, the I/O threads and the graceful stop.
#include "server/http/HttpServer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "server/http/ConnectionRegistry.h"
#include "server/http/HttpSession.h"
#include "server/http/HttpSessionContext.h"
#include "server/http/TallyLog.h"
#include "server/http/TlsContext.h"

namespace torva::server {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Accepts TCP connections and hands each one to a session on one of several I/O threads, every
// thread running its own io_context. Start checks the options, listens and launches the threads;
// from then on Accept, OnAccept and PauseAccepting follow one another on ios[0], which deals new
// sockets out in turn. Stop raises the stopping flag, closes the acceptor on ios[0] and lets
// WatchStop count the registry down until it is empty or the grace time ends, and Wait joins the
// threads. The acceptor, timers and tallies belong to ios[0]; the registry and atomic flags are
// shared.
constexpr int kMaxThreads = 256;
constexpr double kMaxSeconds = 24 * 3600;
constexpr std::size_t kMaxBodyLimit = std::size_t{64} * 1024 * 1024;
// A failed accept (mostly out of descriptors) pauses the acceptor this long: the failure would only
// repeat at once, and the pause lets connections close.
constexpr std::chrono::milliseconds kAcceptRetry{100};
constexpr std::chrono::milliseconds kStopPoll{20};

// NaN fails both comparisons and infinity the second, so neither reaches Seconds, where the
// conversion to clock ticks would overflow.
bool InRange(double seconds) {
    return seconds > 0 && seconds <= kMaxSeconds;
}

bool CheckOptions(const HttpServerOptions& options, std::string& error) {
    if (options.threads < 1 || options.threads > kMaxThreads)
        return error = "threads out of range", false;
    // Zero is valid here, unlike for threads: Start then creates no handler pool.
    if (options.handlerThreads < 0 || options.handlerThreads > kMaxThreads) {
        return error = "handler threads out of range", false;
    }
    if (options.bodyLimit == 0 || options.bodyLimit > kMaxBodyLimit)
        return error = "body limit out of range", false;
    // Zero means no cap, as AtCap reads it.
    if (options.maxConnections < 0) return error = "connection cap out of range", false;
    if (!InRange(options.headerTimeoutSeconds) || !InRange(options.idleTimeoutSeconds) ||
        !InRange(options.stopGraceSeconds)) {
        return error = "timeouts must be positive and at most a day", false;
    }
    return true;
}

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// One io_context per thread, each run by its thread alone: a connection's handlers never hop
// between threads, which keeps a request's latency low and needs no locks on the way. A single
// threaded io_context is the connection's strand.
struct HttpServer::Core {
    using Io = net::io_context;
    using WorkGuard = net::executor_work_guard<Io::executor_type>;

    Core(HttpServerOptions o, RequestHandler h, ServerLog& l);

    bool Listen(std::string& error);
    void Accept();
    void OnAccept(const boost::system::error_code& error, tcp::socket socket);
    void PauseAccepting(const boost::system::error_code& error);
    bool AtCap() const;
    void StartSession(tcp::socket socket);
    void RunIo(Io& io);
    void StopAllIo();
    void WatchStop();

    HttpServerOptions options;
    RequestHandler handler;
    ReadyHandler ready;
    ServerLog& log;
    ConnectionRegistry registry;
    std::atomic<bool> stopping{false};
    // Members are initialised in the order they are declared, so those handed over here must stay
    // above this line.
    HttpSessionContext context{options, handler, log, registry, stopping};
    // Declared before the io_contexts: the streams that use it are destroyed with them.
    std::optional<net::ssl::context> tls;
    std::vector<std::unique_ptr<Io>> ios;  // ios[0] also runs the acceptor and the stop watch
    std::vector<WorkGuard> keepRunning;    // until Stop, so a thread without connections waits
    // After the io_contexts, so it is gone before them: its tasks post replies to them.
    std::unique_ptr<net::thread_pool> handlerPool;
    std::size_t nextIo = 0;
    tcp::acceptor acceptor;
    net::steady_timer acceptRetry;
    net::steady_timer stopTimer;
    Clock::time_point stopDeadline;
    std::vector<std::thread> threads;
    unsigned short port = 0;
    bool started = false;
    std::atomic<bool> stopCalled{false};
    // Touched by the acceptor's handlers alone, all on ios[0].
    std::string lastAcceptError;
    TallyLog acceptFailures{
        log, [this](long long count) {
            return "accept failed " + std::to_string(count) +
                   " times since the last such line, pausing briefly: " + lastAcceptError;
        }};
    TallyLog capped{log, [this](long long count) {
                        return "max_connections " + std::to_string(options.maxConnections) +
                               " reached: " + std::to_string(count) +
                               " new connections closed at once since the last such line; the "
                               "longest-open ones are asked to close when idle";
                    }};
};

namespace {

// Runs in the constructor, before CheckOptions, so it clamps instead of failing: 0 gives one
// io_context and 1000 gives 256, and Start then refuses both settings. At least one must exist,
// because the acceptor and timers are built on the first. The hint 1 tells Asio that one thread
// runs each.
std::vector<std::unique_ptr<net::io_context>> MakeIos(int threads) {
    std::vector<std::unique_ptr<net::io_context>> ios;
    const int count = threads < 1 ? 1 : threads > kMaxThreads ? kMaxThreads : threads;
    for (int i = 0; i < count; ++i) ios.push_back(std::make_unique<net::io_context>(1));
    return ios;
}

}  // namespace

HttpServer::Core::Core(HttpServerOptions o, RequestHandler h, ServerLog& l)
    : options(std::move(o)),
      handler(std::move(h)),
      log(l),
      ios(MakeIos(options.threads)),
      acceptor(*ios.front()),
      acceptRetry(*ios.front()),
      stopTimer(*ios.front()) {}

bool HttpServer::Core::Listen(std::string& error) {
    boost::system::error_code code;
    const net::ip::address address = net::ip::make_address(options.address, code);
    if (code) return error = "not an IP address: " + options.address, false;
    if (!options.tls && !address.is_loopback()) {
        error =
            "plain HTTP is served on a loopback address only (127.0.0.0/8 or ::1), behind a TLS "
            "proxy; " +
            options.address + " needs TLS";
        return false;
    }
    const tcp::endpoint endpoint(address, options.port);
    acceptor.open(endpoint.protocol(), code);
    // Lets a restarted server bind while old connections on the port still linger in TIME_WAIT.
    // Each step runs only if code is clear, so the first failure is the one reported.
    if (!code) acceptor.set_option(net::socket_base::reuse_address(true), code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(net::socket_base::max_listen_connections, code);
    if (code) {
        error = "cannot listen on " + options.address + ":" + std::to_string(options.port) + ": " +
                code.message();
        return false;
    }
    // Asked of the socket because options.port may be 0, for which the system picks a free port.
    port = acceptor.local_endpoint(code).port();
    return true;
}

void HttpServer::Core::Accept() {
    // The new socket is tied to this context from the start, while the handler itself runs on
    // ios[0]; with three contexts the sockets go to 0, 1, 2, 0 and so on.
    Io& target = *ios[nextIo];
    nextIo = (nextIo + 1) % ios.size();
    acceptor.async_accept(target,
                          [this](const boost::system::error_code& error, tcp::socket socket) {
                              OnAccept(error, std::move(socket));
                          });
}

void HttpServer::Core::OnAccept(const boost::system::error_code& error, tcp::socket socket) {
    if (stopping || error == net::error::operation_aborted) return;
    if (error) return PauseAccepting(error);
    if (AtCap()) {
        // Closed before any handshake, which would cost more than the connection is worth.
        boost::system::error_code ignored;
        socket.close(ignored);
        // Frees a place for a later attempt, not for this socket, which is already closed.
        registry.AskOldestToClose();
        capped.Note();
    } else {
        StartSession(std::move(socket));
    }
    Accept();
}

void HttpServer::Core::PauseAccepting(const boost::system::error_code& error) {
    lastAcceptError = error.message();
    acceptFailures.Note();
    // Out of descriptors: make room the way a full cap does, so the server is not stuck there.
    const bool systemFull =
        error.category() == boost::system::system_category() && error.value() == ENFILE;
    // no_descriptors is the limit of this process; ENFILE, the limit of the whole system, has no
    // Asio name and is compared by its number.
    if (error == net::error::no_descriptors || systemFull) registry.AskOldestToClose();
    acceptRetry.expires_after(kAcceptRetry);
    acceptRetry.async_wait([this](const boost::system::error_code& waited) {
        // Stop cancels the timer, but a wait that has already run out is delivered without an
        // error, so the flag is checked too.
        if (!waited && !stopping) Accept();
    });
}

bool HttpServer::Core::AtCap() const {
    return options.maxConnections > 0 &&
           registry.Count() >= static_cast<std::size_t>(options.maxConnections);
}

void HttpServer::Core::StartSession(tcp::socket socket) {
    boost::system::error_code ignored;
    // Sends small replies at once instead of holding them back for the client's acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    std::string peer = socket.remote_endpoint(ignored).address().to_string();
    if (tls) {
        // No pointer is kept here, so the session must keep itself alive through its own pending
        // work once Start returns.
        std::make_shared<HttpSession<TlsStream>>(TlsStream(std::move(socket), *tls), context,
                                                 std::move(peer))
            ->Start();
    } else {
        std::make_shared<HttpSession<PlainStream>>(PlainStream(std::move(socket)), context,
                                                   std::move(peer))
            ->Start();
    }
}

void HttpServer::Core::RunIo(Io& io) {
    // A handler that throws past its own catch must not end the thread: log and carry on.
    for (;;) {
        try {
            // run returns when the context is stopped or out of work; after an exception it can be
            // called again without a restart, and the handlers still queued go on.
            io.run();
            return;
        } catch (const std::exception& exception) {
            log.Write(std::string("I/O thread caught: ") + exception.what());
        } catch (...) {
            log.Write("I/O thread caught an unknown exception");
        }
    }
}

void HttpServer::Core::WatchStop() {
    if (registry.Count() == 0) return;  // nothing left: the threads run out of work and end
    if (Clock::now() >= stopDeadline) {
        log.Write("stop: " + std::to_string(registry.Count()) +
                  " connections cut after the grace time");
        // Abandons what the remaining connections are waiting for, so the threads leave run and
        // can be joined.
        StopAllIo();
        return;
    }
    stopTimer.expires_after(kStopPoll);
    stopTimer.async_wait([this](const boost::system::error_code& error) {
        if (!error) WatchStop();
    });
}

void HttpServer::Core::StopAllIo() {
    for (const auto& io : ios) io->stop();
}

HttpServer::HttpServer(HttpServerOptions options, RequestHandler handler, ServerLog& log)
    : core_(std::make_unique<Core>(std::move(options), std::move(handler), log)) {}

HttpServer::~HttpServer() {
    // A std::thread destroyed while joinable ends the process, so the threads are stopped and
    // joined before the Core goes.
    Stop();
    Wait();
}

void HttpServer::SetReadyHandler(ReadyHandler ready) {
    if (!core_->started) core_->ready = std::move(ready);
}

bool HttpServer::Start(std::string& error) {
    Core& core = *core_;
    if (core.started) return error = "the server was already started", false;
    if (!CheckOptions(core.options, error)) return false;
    if (core.options.tls) {
        core.tls.emplace(net::ssl::context::tls_server);
        if (!ConfigureTlsContext(*core.tls, core.options.certFile, core.options.keyFile, error))
            return false;
    }
    if (!core.Listen(error)) return false;
    if (core.options.handlerThreads > 0) {
        core.handlerPool = std::make_unique<net::thread_pool>(
            static_cast<std::size_t>(core.options.handlerThreads));
        core.context.handlers = core.handlerPool.get();
        if (core.ready) core.context.ready = &core.ready;
    }
    // Set before the threads are made, because Stop does nothing until it is set and the failure
    // path below relies on Stop.
    core.started = true;
    core.Accept();
    try {
        for (const auto& io : core.ios) {
            // The guard comes before the thread: without it, run on a context with no connection
            // yet would return at once and the thread would end.
            core.keepRunning.push_back(net::make_work_guard(*io));
            core.threads.emplace_back([&core, &io = *io] { core.RunIo(io); });
        }
    } catch (const std::system_error& failure) {
        error = std::string("cannot start the I/O threads: ") + failure.what();
        // Releases the guards, so the threads that did start run out of work and Wait can join
        // them.
        Stop();
        Wait();
        return false;
    }
    return true;
}

unsigned short HttpServer::Port() const {
    return core_->port;
}

void HttpServer::Stop() {
    Core& core = *core_;
    if (!core.started || core.stopCalled.exchange(true)) return;
    // Set before posting, so an accept that completes in between starts no new session.
    core.stopping = true;
    // Acceptor and timers are not thread-safe and Stop may come from another thread, so the work
    // moves to ios[0].
    net::post(core.acceptor.get_executor(), [&core] {
        boost::system::error_code ignored;
        core.acceptor.close(ignored);
        core.acceptRetry.cancel();
        core.stopDeadline = Clock::now() + Seconds(core.options.stopGraceSeconds);
        core.WatchStop();
        // With the guards gone, each thread ends once its context has no work left.
        for (Core::WorkGuard& guard : core.keepRunning) guard.reset();
    });
    core.registry.StopAllWhenIdle();
}

// Returns only after a Stop has let the threads end; called on an I/O thread it skips that thread,
// which cannot join itself. A second call finds nothing joinable.
void HttpServer::Wait() {
    for (std::thread& thread : core_->threads) {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }
    // Handlers still running post replies to stopped io_contexts, where they are dropped.
    if (core_->handlerPool) core_->handlerPool->join();
}

}  // namespace torva::server
