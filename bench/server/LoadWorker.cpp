// A load generator process (see the header).
#include "bench/server/LoadWorker.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include "bench/server/TableRun.h"

namespace torva::bench {

namespace net = boost::asio;

namespace {

// Runs a share of the robot games in one process and measures them on command. Serve reads the
// commands and hands them to Grow or Measure. Grow makes the missing games, then activates or
// deactivates games until the wanted number runs; Measure clears the counts, sleeps through the
// window and merges what the shards counted. A shard is one I/O loop with its thread, games and
// counts, and Measure reaches the counts through RunOn so that they are read and cleared on that
// thread. The CPU readers supply running totals, which Measure turns into differences over the
// window.
std::uint64_t OwnCpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 1000000 +
               static_cast<std::uint64_t>(t.tv_usec);
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// User and system time of a process from /proc (0 when it is gone).
std::uint64_t ProcessCpuMicros(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last ')'. The empty text of a process that has gone holds none and gives 0.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    std::uint64_t user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stoull(field);
        if (number == 15) system = std::stoull(field);
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    // Clock ticks to microseconds: 250 ticks at 100 a second are 2500000.
    return ticks > 0 ? (user + system) * 1000000 / static_cast<std::uint64_t>(ticks) : 0;
}

// A process and its children, as a PostgreSQL server and its backends.
std::uint64_t TreeCpuMicros(int pid) {
    std::uint64_t total = ProcessCpuMicros(pid);
    std::error_code failure;
    // Goes through the running processes and adds those whose parent field is `pid`. Children of
    // children are not counted.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failure)) {
        const std::string name = entry.path().filename().string();
        int child = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), child).ec != std::errc())
            continue;
        std::ifstream file(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        int parent = 0;
        if (fields >> state >> parent && parent == pid) total += ProcessCpuMicros(child);
    }
    return total;
}

std::uint64_t Micros(std::chrono::steady_clock::duration d) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

// "https://HOST:PORT" as an address to connect to; none unless HOST is a numeric address.
std::optional<net::ip::tcp::endpoint> EndpointOf(const std::string& url) {
    const std::string scheme = "https://";
    const std::size_t colon = url.rfind(':');
    if (url.rfind(scheme, 0) != 0 || colon == std::string::npos || colon < scheme.size())
        return std::nullopt;
    boost::system::error_code error;
    const auto address =
        net::ip::make_address(url.substr(scheme.size(), colon - scheme.size()), error);
    int port = 0;
    const std::string digits = url.substr(colon + 1);
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error || failure != std::errc() || port <= 0 || port > 65535) return std::nullopt;
    return net::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

}  // namespace

// The thread starts at the end of the constructor, when the loop, the TLS settings and the counts
// exist. The destructor joins it before the members go, so no handler runs while the games are
// destroyed. The games are declared after the counts, the TLS context and the loop they refer to,
// and so are destroyed before them.
struct LoadWorker::Shard {
    explicit Shard(const std::string& caFile)
        : io(1), tls(net::ssl::context::tls_client), work(io.get_executor()) {
        tls.set_verify_mode(net::ssl::verify_peer);
        tls.load_verify_file(caFile);
        // Idle connections give their buffers back: thousands of them wait most of the time.
        SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
        thread = std::thread([this] { io.run(); });
    }
    ~Shard() {
        io.stop();
        if (thread.joinable()) thread.join();
    }

    // Runs `task` on the shard's thread and waits for it.
    template <class Task>
    void RunOn(Task task) {
        // What the lambda captures by reference stays valid because the caller waits here. Calling
        // this from the shard's own thread would block forever, as the task could not start.
        std::promise<void> done;
        net::post(io, [&] {
            task();
            done.set_value();
        });
        done.get_future().wait();
    }

    net::io_context io;
    net::ssl::context tls;
    // Keeps run() from returning while the loop has nothing to wait for, as before the first game
    // is activated.
    net::executor_work_guard<net::io_context::executor_type> work;
    LoadStats stats;
    std::vector<std::unique_ptr<TableRun>> tables;
    std::thread thread;
};

// At least one server is needed: the step prefix and the shards' CA file come from the first.
LoadWorker::LoadWorker(WorkerOptions options, const std::vector<LoadScript>& scripts)
    : options_(std::move(options)), scripts_(scripts), tables_(options_.servers, scripts) {
    stepPrefix_ = tables_.StepPrefix();
    for (int i = 0; i < std::max(1, options_.threads); ++i)
        shards_.push_back(std::make_unique<Shard>(options_.servers.front().caFile));
}

// Defined here because unique_ptr can destroy a Shard only where the type is complete.
LoadWorker::~LoadWorker() = default;

// Games are kept once made, so shrinking and growing again reuses them. On failure games_ and
// running_ are left as they were.
bool LoadWorker::Grow(int games, std::string& error) {
    const int made = static_cast<int>(games_.size());
    if (games > made) {
        std::vector<LoadGame> fresh;
        // Numbers of their own per worker: they pick the script and the servers of each game.
        if (!tables_.Make(options_.number * 1000000 + made, games - made, options_.setupThreads,
                          fresh, error)) {
            return false;
        }
        std::vector<net::ip::tcp::endpoint> endpoints;
        for (const ServerAddress& server : options_.servers) {
            const auto endpoint = EndpointOf(server.url);
            if (!endpoint) {
                error = "not a numeric https address: " + server.url;
                return false;
            }
            endpoints.push_back(*endpoint);
        }
        for (LoadGame& game : fresh) {
            // A deque keeps references to its elements valid when it grows at the end; a vector
            // would move the games away from the runs that refer to them.
            games_.push_back(std::move(game));
            const std::size_t n = games_.size() - 1;
            Shard& shard = *shards_[n % shards_.size()];
            shard.tables.push_back(std::make_unique<TableRun>(
                shard.io, shard.tls, endpoints, games_.back(),
                scripts_[static_cast<std::size_t>(games_.back().script) % scripts_.size()],
                stepPrefix_, shard.stats, options_.stepEvery, n * 7919 + options_.number));
        }
    }
    // Games were dealt to the shards in turn, so with 2 shards game 5 is entry 2 of shard 1. This
    // holds as long as no entry is removed from a shard.
    const auto table = [this](int n) {
        Shard& shard = *shards_[static_cast<std::size_t>(n) % shards_.size()];
        return std::make_pair(&shard,
                              shard.tables[static_cast<std::size_t>(n) / shards_.size()].get());
    };
    // New players arrive at a steady rate: thousands of TLS handshakes at once would be a test
    // of the handshake, not of the game.
    const auto pause =
        std::chrono::duration<double>(3.0 / std::max(1.0, options_.connectsPerSecond));
    // At 1000 connects a second and three players a game, a game starts every 3 ms. `next` moves
    // in fixed steps from the start, so a late wake-up is made up for and does not lower the rate.
    auto next = std::chrono::steady_clock::now();
    for (int n = running_; n < games; ++n) {
        auto [shard, run] = table(n);
        net::post(shard->io, [run] { run->Activate(); });
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(pause);
        std::this_thread::sleep_until(next);
    }
    // The highest numbers stop first, which leaves games 0 to games - 1 running, and a later grow
    // can go on from running_.
    for (int n = games; n < running_; ++n) {
        auto [shard, run] = table(n);
        net::post(shard->io, [run] { run->Deactivate(); });
    }
    running_ = games;
    return true;
}

std::string LoadWorker::Measure(double seconds) {
    // Cleared in place, because the runs were given a reference to this very object.
    for (auto& shard : shards_) shard->RunOn([&] { shard->stats = LoadStats{}; });
    const auto serverCpu = [this] {
        std::uint64_t total = 0;
        // The counts of the workers are added together, so one worker reports the servers' CPU
        // time and the others report 0; otherwise it would be counted once per worker.
        if (options_.number == 0) {
            for (int pid : options_.serverPids) total += ProcessCpuMicros(pid);
        }
        return total;
    };
    const auto databaseCpu = [this] {
        return options_.number == 0 && options_.databasePid > 0
                   ? TreeCpuMicros(options_.databasePid)
                   : 0;
    };
    const std::uint64_t cpu = OwnCpuMicros();
    const std::uint64_t server = serverCpu();
    const std::uint64_t database = databaseCpu();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    LoadStats total;
    // RunOn waits for each shard before the next one starts, so `total` is written by one thread
    // at a time.
    for (auto& shard : shards_) shard->RunOn([&] { total.Merge(shard->stats); });
    total.cpuMicros = OwnCpuMicros() - cpu;
    total.serverCpuMicros = serverCpu() - server;
    total.databaseCpuMicros = databaseCpu() - database;
    // The time that really passed and not `seconds`, as the sleep and the collecting can run over.
    total.wallMicros = Micros(std::chrono::steady_clock::now() - start);
    return total.Line();
}

// Returns true for "quit" alone; an unknown word, the end of the input or a failed grow gives
// false.
bool LoadWorker::Serve(std::FILE* in, std::FILE* out) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
        std::istringstream words(buffer);
        std::string command;
        double value = 0;
        words >> command >> value;
        std::string reply;
        if (command == "grow") {
            std::string error;
            if (!Grow(static_cast<int>(value), error)) {
                std::cerr << "load worker " << options_.number << ": " << error << "\n";
                return false;
            }
            reply = "ready";
        } else if (command == "measure") {
            reply = Measure(value);
        } else {
            return command == "quit";
        }
        std::fprintf(out, "%s\n", reply.c_str());
        // Without the flush the reply could stay in the buffer while the other end of the pipe
        // waits for it.
        std::fflush(out);
    }
    return false;
}

}  // namespace torva::bench
