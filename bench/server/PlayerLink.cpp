// A robot player's connection (see the header).
#include "bench/server/PlayerLink.h"

#include <charconv>
#include <cstdio>

#include <boost/asio/connect.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "core/NetRecords.h"
#include "engine/Json.h"

namespace torva::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The paths with the query a game client adds.
const std::string kPollTarget = "/multiv4/multigame/gametable.php?timestamp=638700000000000000";
const std::string kStepTarget = "/multiv4/multigame/gameturn.php?timestamp=638700000000000000";
// One such limit covers connecting and the TLS handshake together; another covers each request
// from writing it to the end of its answer.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr auto kPollEvery = std::chrono::seconds(1);
constexpr auto kRetryAfter = std::chrono::seconds(1);

// The step index of a polled state; -1 when the reply is not one.
int PolledIndex(const std::string& body) {
    // Searches the text for the key instead of parsing the whole state, which keeps a poll cheap
    // for the generator. A body of {"gameturnindex":42} gives 42. The number has to follow the
    // colon directly, as from_chars skips no spaces.
    static constexpr std::string_view kKey = "\"gameturnindex\":";
    if (body.empty() || body.front() != '{') return -1;
    const std::size_t at = body.find(kKey);
    if (at == std::string::npos) return -1;
    int index = -1;
    const char* from = body.data() + at + kKey.size();
    const auto [end, failure] = std::from_chars(from, body.data() + body.size(), index);
    return failure == std::errc() ? index : -1;
}

}  // namespace

// What the asynchronous operations of one connection work on. The handlers share its ownership, so
// the stream, buffer and messages last until the final handler has run, even when the link has
// dropped them. The buffer stays from answer to answer because a read may take in bytes beyond the
// current one.
struct PlayerLink::Connection {
    Connection(net::io_context& io, net::ssl::context& tls) : stream(io, tls) {}
    beast::ssl_stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;
};

PlayerLink::PlayerLink(net::io_context& io, net::ssl::context& tls, net::ip::tcp::endpoint server,
                       const LoadSeat& seat, const std::string& gameId, LoadStats& stats,
                       Polled polled)
    : io_(io),
      tls_(tls),
      server_(std::move(server)),
      seat_(seat),
      gameId_(gameId),
      stats_(stats),
      polled_(std::move(polled)),
      pollTimer_(io),
      retryTimer_(io) {}

PlayerLink::~PlayerLink() {
    Stop();
}

// Polls run on their own clock from here: the first is due `phase` from now, whether or not the
// connection stands by then. If it does not, the poll waits in pollDue_ and the wait counts in its
// latency.
void PlayerLink::Start(Clock::duration phase) {
    pollAt_ = Clock::now() + phase;
    ArmPoll();
    Connect();
}

// Raising the generation makes handlers that are still under way return without touching counts or
// state. The callback of a waiting step is dropped, not called. The flags are cleared so that
// Start can follow.
void PlayerLink::Stop() {
    ++generation_;
    connected_ = false;
    pollDue_ = false;
    stepDue_ = false;
    inFlight_ = Sent::None;
    stepDone_ = nullptr;
    pollTimer_.cancel();
    retryTimer_.cancel();
    if (connection_) {
        // A player who goes away resets the connection: thousands of closes in TIME_WAIT would
        // use up the loopback's client ports for the next points of the search.
        boost::system::error_code ignored;
        auto& socket = beast::get_lowest_layer(connection_->stream).socket();
        socket.set_option(net::socket_base::linger(true, 0), ignored);
        beast::get_lowest_layer(connection_->stream).close();
        connection_.reset();
    }
}

// There is room for one step: a second call before the first is answered would replace its body
// and callback. Without a connection, or with a request in flight, the step waits for a later
// Pump.
void PlayerLink::QueueStep(std::string body, StepDone done) {
    stepBody_ = std::move(body);
    stepDone_ = std::move(done);
    stepDue_ = true;
    Pump();
}

void PlayerLink::Connect() {
    auto connection = std::make_shared<Connection>(io_, tls_);
    connection_ = connection;
    const std::uint64_t generation = generation_;
    // The server is reached by its numeric address, so its certificate has to name that IP
    // address.
    connection->stream.set_verify_callback(
        net::ssl::host_name_verification(server_.address().to_string()));
    beast::get_lowest_layer(connection->stream).expires_after(kRequestTimeout);
    beast::get_lowest_layer(connection->stream)
        .async_connect(server_, [this, connection, generation](beast::error_code error) {
            if (generation != generation_) return;
            if (error) {
                ++stats_.connectFailed;
                // The counter belongs to the stats object, which many links can share; printing
                // the first three keeps a server that is down from flooding stderr.
                if (stats_.connectFailed <= 3)
                    std::fprintf(stderr, "  connect: %s\n", error.message().c_str());
                return Lost();
            }
            connection->stream.async_handshake(
                net::ssl::stream_base::client,
                [this, connection, generation](beast::error_code failure) {
                    if (generation != generation_) return;
                    if (failure) {
                        ++stats_.connectFailed;
                        if (stats_.connectFailed <= 3)
                            std::fprintf(stderr, "  TLS handshake: %s\n",
                                         failure.message().c_str());
                        return Lost();
                    }
                    connected_ = true;
                    // Sends what became due while the connection was being made.
                    Pump();
                });
        });
}

void PlayerLink::ArmPoll() {
    const std::uint64_t generation = generation_;
    // Setting the time cancels an earlier wait, so at most one poll timer is pending. A time
    // already past fires at once.
    pollTimer_.expires_at(pollAt_);
    pollTimer_.async_wait([this, generation](beast::error_code error) {
        if (error || generation != generation_) return;
        pollDue_ = true;
        Pump();
    });
}

// The one place that starts a request, called whenever one may have become possible: a connection
// made, an answer read, a step queued or a poll due. One request is in flight at a time, and a
// step goes ahead of a poll.
void PlayerLink::Pump() {
    if (!connected_ || inFlight_ != Sent::None) return;
    if (stepDue_) {
        stepDue_ = false;
        inFlight_ = Sent::Step;
        sentAt_ = Clock::now();
        Send(kStepTarget, stepBody_);
    } else if (pollDue_) {
        pollDue_ = false;
        inFlight_ = Sent::Poll;
        // A poll's latency runs from when it was due, not from when it was sent, so time spent
        // behind a slow answer is not lost. Due at 10.000 s, sent at 10.200 and answered at 10.250
        // counts as 250 ms. A step counts from its sending.
        sentAt_ = pollAt_;
        Send(kPollTarget, seat_.pollBody);
    }
}

void PlayerLink::Send(const std::string& target, const std::string& body) {
    auto connection = connection_;
    const std::uint64_t generation = generation_;
    auto& request = connection->request;
    // The request is kept in the connection because async_write uses it until its handler runs. It
    // is emptied first so that nothing of the previous one remains.
    request = {};
    request.method(http::verb::post);
    request.target(target);
    request.version(11);
    request.set(http::field::host, server_.address().to_string());
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = body;
    request.keep_alive(true);
    request.prepare_payload();
    beast::get_lowest_layer(connection->stream).expires_after(kRequestTimeout);
    http::async_write(
        connection->stream, request,
        [this, connection, generation](beast::error_code error, std::size_t) {
            if (generation != generation_) return;
            if (error) return Lost();
            connection->response = {};
            http::async_read(
                connection->stream, connection->buffer, connection->response,
                [this, connection, generation](beast::error_code failure, std::size_t) {
                    if (generation != generation_) return;
                    if (failure) return Lost();
                    const bool kept = connection->response.keep_alive();
                    // A closing server: the next request goes on a new connection.
                    if (!kept) connected_ = false;
                    // When the server is closing, connected_ is already false here, so the Pump
                    // inside Answered leaves due requests for the new connection.
                    Answered(connection->response.body(), connection->response.result_int());
                    // A callback inside Answered may have stopped the link or started it again;
                    // connecting here as well would then open an unwanted connection.
                    if (!kept && generation == generation_) Connect();
                });
        });
}

void PlayerLink::Answered(const std::string& body, unsigned status) {
    const Sent was = inFlight_;
    // Cleared before the callbacks, so that a step they queue can go out at once.
    inFlight_ = Sent::None;
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - sentAt_).count();
    if (was == Sent::Poll) {
        const int index = status == 200 ? PolledIndex(body) : -1;
        if (index >= 0) {
            stats_.polls.Add(ms);
            if (polled_) polled_(index);
        } else {
            ++stats_.pollsFailed;
        }
        // The next poll is due a second after this one was due, not after its answer: due at 5.0 s
        // and answered at 5.2 gives 6.0, while answered at 7.5 gives 7.5.
        pollAt_ += kPollEvery;
        if (pollAt_ < now) pollAt_ = now;  // a late poll does not bring a burst after it
        ArmPoll();
    } else if (was == Sent::Step) {
        StepOutcome outcome = StepOutcome::Failed;
        int next = -1;
        if (status == 200) {
            const auto reply = json::Read<DataConnect>(body);
            // A step is accepted when the reply carries the game's own id; any other answer with
            // status 200, even an unreadable one, counts as refused. The reply's index is passed
            // on in both cases if there is one.
            outcome = reply && reply->dataconnect == gameId_ ? StepOutcome::Accepted
                                                             : StepOutcome::Refused;
            if (reply) next = reply->index;
        }
        if (outcome == StepOutcome::Accepted) stats_.steps.Add(ms);
        if (outcome == StepOutcome::Refused) ++stats_.stepsRefused;
        if (outcome == StepOutcome::Failed) ++stats_.stepsFailed;
        // Moved out before the call, since the callback may queue the next step and so set
        // stepDone_ again.
        StepDone done = std::move(stepDone_);
        stepDone_ = nullptr;
        if (done) done(outcome, next);
    }
    Pump();
}

// Ends what was in flight and connects again after a second. A poll is repeated, so one due poll
// can count as failed several times before it succeeds. A step is not, as the server may already
// have taken it; its callback hears of the failure. A step queued but not yet sent stays queued.
void PlayerLink::Lost() {
    if (inFlight_ == Sent::Poll) {
        ++stats_.pollsFailed;
        pollDue_ = true;  // sent again on the new connection, still counted from when it was due
    }
    StepDone done;
    if (inFlight_ == Sent::Step) {
        ++stats_.stepsFailed;
        done = std::move(stepDone_);
        stepDone_ = nullptr;
    }
    inFlight_ = Sent::None;
    connected_ = false;
    if (connection_) {
        beast::get_lowest_layer(connection_->stream).close();
        connection_.reset();
    }
    const std::uint64_t generation = generation_;
    retryTimer_.expires_after(kRetryAfter);
    retryTimer_.async_wait([this, generation](beast::error_code error) {
        if (!error && generation == generation_) Connect();
    });
    // Called last, with the state settled and the retry armed, so the callback can queue another
    // step, or stop the link and thereby cancel the retry.
    if (done) done(StepOutcome::Failed, -1);
}

}  // namespace torva::bench
