// The listening connection's thread.
#include "server/storage/TableListener.h"

#include <charconv>
#include <cstdint>
#include <random>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "server/storage/Database.h"
#include "server/storage/TableCache.h"

namespace torva::server {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kListen = "LISTEN torva_tables";
// How often the channel proves itself; well within TableCache::kFreshFor.
constexpr milliseconds kPingEvery{200};
// A server that leaves a question unanswered this long is given up and connected to afresh.
constexpr milliseconds kAnswerWithin{5000};
// Connecting, and listening once connected, may take this long.
constexpr milliseconds kConnectWithin{10000};
// The wait doubles before it is used, so failed attempts pause 100, 200, 400, 800 and 1600 ms,
// then 2000 each time. After a connection that had worked, the pause is 50 ms.
constexpr milliseconds kFirstRetry{50};
constexpr milliseconds kLastRetry{2000};
// The longest sleep between looks at the connection; notifications wake it at once.
constexpr milliseconds kTick{50};

// Replaces libpq's default, which prints server notices to stderr.
void IgnoreNotice(void*, const char*) {}

// A random number marks this listener's own sync messages, because all listeners share one
// channel.
std::string NewSyncPrefix() {
    std::random_device entropy;
    const std::uint64_t id = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    return "sync:" + std::to_string(id) + ":";
}

// The whole text must be one number that fits T: an empty text, "12a" or an overflowing value
// gives none.
template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

TableListener::TableListener(std::string target, TableCache& cache)
    : target_(std::move(target)),
      cache_(cache),
      syncPrefix_(NewSyncPrefix()),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Started in the body, when all members are built, because Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

// Stopping has to reach both kinds of sleep: the condition variable wakes Pause and CatchUp, the
// eventfd wakes poll. The descriptor is closed only after the join, as the thread polls it until
// then. The cache is used here too, so it must outlive the listener.
TableListener::~TableListener() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    heard_.notify_all();
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    }
    thread_.join();
    cache_.Down();
    if (wake_ >= 0) close(wake_);
}

int TableListener::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Sends a numbered message through the channel and waits until the listener thread hears it.
// PostgreSQL delivers notifications in commit order, so changes committed before the call have
// been handled by then. A higher number serves as well: hearing 5 releases the caller waiting for
// 4, since 5 was sent after 4 was numbered. False when sending fails, time runs out or the
// listener stops first.
bool TableListener::CatchUp(Database& db, milliseconds timeout) {
    std::uint64_t mine = 0;
    {
        std::lock_guard lock(mutex_);
        mine = ++syncSent_;
    }
    const SqlResult sent =
        db.Exec("SELECT pg_notify('torva_tables', $1)", {syncPrefix_ + std::to_string(mine)});
    if (!sent.ok) return false;
    std::unique_lock lock(mutex_);
    heard_.wait_for(lock, timeout, [&] { return syncHeard_ >= mine || stopping_; });
    return syncHeard_ >= mine;
}

void TableListener::Run() {
    milliseconds retry = kFirstRetry;
    for (;;) {
        if (pg_conn* connection = Connect()) {
            retry = kFirstRetry;
            Serve(connection);
            // Serving ends before the pause and reconnect, during which changes go unheard.
            cache_.Down();
            PQfinish(connection);
        } else {
            retry = std::min(retry * 2, kLastRetry);
        }
        if (!Pause(retry)) return;
    }
}

// Sleeps unless stopping, and returns false once the listener must end. A zero wait only checks
// the flag.
bool TableListener::Pause(milliseconds wait) {
    std::unique_lock lock(mutex_);
    heard_.wait_for(lock, wait, [this] { return stopping_; });
    return !stopping_;
}

// The result of poll is not needed, as callers examine the connection themselves after a timeout
// or an interruption. Nothing reads wake_ empty, so once stopping is signalled later polls return
// at once. A negative wake_ is ignored by poll.
void TableListener::WaitFor(int socket, short events, milliseconds wait) const {
    pollfd ready[2] = {{socket, events, 0}, {wake_, POLLIN, 0}};
    poll(ready, 2, static_cast<int>(wait.count()));
}

bool TableListener::WaitForConnection(pg_conn* connection) {
    const auto deadline = SteadyClock::now() + kConnectWithin;
    // libpq asks that the first wait be for writing, before PQconnectPoll is first called.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED || SteadyClock::now() > deadline || !Pause({}))
            return false;
        // The socket is fetched anew each round because libpq may change it while connecting. The
        // short tick lets the loop notice the deadline and a stop.
        WaitFor(PQsocket(connection), status == PGRES_POLLING_READING ? POLLIN : POLLOUT, kTick);
        status = PQconnectPoll(connection);
    }
    return true;
}

// Returns a connection that is already listening, which the caller must finish, or null after
// releasing it here.
pg_conn* TableListener::Connect() {
    const char* keys[] = {"dbname", "application_name", nullptr};
    const char* values[] = {target_.c_str(), "torva-table-listener", nullptr};
    // The final 1 lets dbname hold a whole connection string, not just a name.
    pg_conn* connection = PQconnectStartParams(keys, values, 1);
    if (!connection) return nullptr;
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    const auto asked = SteadyClock::now();
    bool listening = PQstatus(connection) != CONNECTION_BAD && WaitForConnection(connection) &&
                     PQsetnonblocking(connection, 1) == 0 && PQsendQuery(connection, kListen) == 1;
    const auto deadline = SteadyClock::now() + kConnectWithin;
    bool answered = false;
    while (listening && !answered) {
        listening = PQflush(connection) >= 0 && PQconsumeInput(connection) == 1;
        // PQgetResult must be called until it gives null, or libpq would refuse the next query,
        // the first ping.
        while (listening && !PQisBusy(connection)) {
            PGresult* result = PQgetResult(connection);
            if (!result) {
                answered = true;
                break;
            }
            listening = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        if (!answered && listening) {
            listening = SteadyClock::now() < deadline && Pause({});
            WaitFor(PQsocket(connection), POLLIN, kTick);
        }
    }
    if (!listening) {
        PQfinish(connection);
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        ++connections_;
    }
    // Every change committed after LISTEN took effect will be heard; what came before is forgotten.
    cache_.Up();
    // The moment is from before the handshake, so a slow connect of over 750 ms leaves the cache
    // not serving until the first ping is answered.
    cache_.Confirm(asked);
    return connection;
}

// Runs until the connection fails or the listener stops. At most one ping is outstanding, and the
// first goes out 200 ms after the start.
void TableListener::Serve(pg_conn* connection) {
    bool pinging = false;
    auto pingSent = SteadyClock::now();
    while (Pause({})) {
        const auto now = SteadyClock::now();
        if (!pinging && now - pingSent >= kPingEvery) {
            if (PQsendQuery(connection, "SELECT 1") != 1) return;
            pinging = true;
            pingSent = now;
        }
        if (pinging && now - pingSent > kAnswerWithin) return;
        const int flushed = PQflush(connection);
        if (flushed < 0) return;
        // Writability is asked for only while unsent bytes remain. A socket is nearly always
        // writable, so asking every time would keep poll from sleeping.
        const short events = static_cast<short>(POLLIN | (flushed == 1 ? POLLOUT : 0));
        WaitFor(PQsocket(connection), events, kTick);
        if (!Receive(connection, pinging, pingSent)) return;
    }
}

bool TableListener::Receive(pg_conn* connection, bool& pinging, SteadyClock::time_point pingSent) {
    if (PQconsumeInput(connection) != 1) return false;
    bool answered = false;
    while (pinging && !PQisBusy(connection)) {
        PGresult* result = PQgetResult(connection);
        if (!result) {
            pinging = false;
            answered = true;
            break;
        }
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        if (!ok) return false;
    }
    // The answer came after every notification committed before the question: drop those first.
    while (PGnotify* notice = PQnotifies(connection)) {
        Heard(notice->extra ? notice->extra : "");
        PQfreemem(notice);
    }
    // The proof dates from the question, not the answer, since a change committed in between may
    // be unheard. A ping sent at 200 ms and answered at 230 ms allows serving until 950 ms.
    if (answered) cache_.Confirm(pingSent);
    return PQstatus(connection) == CONNECTION_OK;
}

// Sorts a payload into a sync message, a game id or anything else: "42" drops game 42.
void TableListener::Heard(std::string_view payload) {
    if (payload.rfind("sync:", 0) == 0) {
        if (payload.rfind(syncPrefix_, 0) != 0) return;  // another process's
        const auto number = Number<std::uint64_t>(payload.substr(syncPrefix_.size()));
        if (!number) return;
        {
            std::lock_guard lock(mutex_);
            // Only ever raised, so a late lower number cannot undo what a waiting CatchUp has
            // reached.
            if (*number > syncHeard_) syncHeard_ = *number;
        }
        heard_.notify_all();
        return;
    }
    if (const auto gameId = Number<long long>(payload)) {
        cache_.Drop(*gameId);
        return;
    }
    // Not a game's id: whatever changed, forgetting everything is safe.
    cache_.Up();
}

}  // namespace torva::server
