// Making the load's games (see the header).
#include "bench/server/LoadTables.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "engine/Json.h"
#include "tests/server/support/ProtocolClient.h"

namespace torva::bench {

namespace {

using test::ProtocolClient;
// Sets up three-seat games on the running servers and keeps, for each seat, the encoded form text
// it will later poll and step with. Make splits the games among threads, and each thread runs
// MakeRange on its own slice with its own clients. A game goes through sign-in of all three
// clients, creation by the first, joining by the other two, and then the capture of each seat's
// login. One failure makes the whole call false and adds nothing to the caller's list.
constexpr int kSeats = 3;

// Starts from a blank login, so a client reused from the previous game does not carry its old one
// over. Success is an error field reading "2"; no reply or another value is a failure.
bool SignedIn(ProtocolClient& client) {
    client.login = NetDataLogin{};
    const auto login = client.LoginFree();
    return login && login->error.value_or("") == "2";
}

LoadSeat SeatOf(ProtocolClient& client, int server) {
    NetDataLogin sender = client.login;
    // The login came from a reply; its error field is dropped before it is written into the step
    // form.
    sender.error.reset();
    LoadSeat seat;
    seat.server = server;
    seat.pollBody = client.http().Encode(client.WithAccessCode(client.TableFields()));
    seat.stepSuffix = "&" + client.http().Encode({{"turnnetdatalogin", json::Write(sender)}});
    return seat;
}

}  // namespace

std::string LoadTables::StepPrefix() const {
    ProtocolClient client(servers_[0].url, servers_[0].caFile, servers_[0].accessCode);
    return client.http().Encode(client.WithAccessCode({})) + "&data=";
}

bool LoadTables::MakeRange(int first, int count, LoadGame* out) const {
    std::vector<GameState> made;
    for (const LoadScript& script : scripts_) {
        const auto state = json::Read<GameState>(script.made);
        // Checked before a server is contacted: a first state without exactly three players would
        // not fit the seats.
        if (!state || state->players.Count() != kSeats) return false;
        made.push_back(*state);
    }
    // Three connections to each process, kept from game to game.
    std::vector<std::vector<std::unique_ptr<ProtocolClient>>> pools;
    for (const ServerAddress& server : servers_) {
        auto& pool = pools.emplace_back();
        for (int i = 0; i < kSeats; ++i) {
            pool.push_back(
                std::make_unique<ProtocolClient>(server.url, server.caFile, server.accessCode));
        }
    }
    const int servers = static_cast<int>(servers_.size());
    for (int g = first; g < first + count; ++g) {
        // Each game is made through one process; its seats then poll and step on processes in turn.
        auto& seats = pools[static_cast<std::size_t>(g % servers)];
        for (auto& seat : seats) {
            if (!SignedIn(*seat)) return false;
        }
        LoadGame& game = out[g - first];
        game.script = g % static_cast<int>(scripts_.size());
        GameState state = made[static_cast<std::size_t>(game.script)];
        state.players.playerslist[0] = seats[0]->Self();
        if (!seats[0]->Make(state) || seats[0]->gameId == "-1") return false;
        game.id = seats[0]->gameId;
        for (int i = 1; i < kSeats; ++i) {
            const auto joined = seats[static_cast<std::size_t>(i)]->Join(game.id);
            if (!joined || joined->dataconnect != "700") return false;
        }
        for (auto& seat : seats) {
            if (seat->seat < 0 || seat->seat >= kSeats) return false;
            // Seats are stored by the number the client was given, not by join order. With two
            // servers, game 5 is made on server 1 and its seats 0, 1 and 2 go to servers 1, 0 and
            // 1.
            game.seats[static_cast<std::size_t>(seat->seat)] =
                SeatOf(*seat, (g + seat->seat) % servers);
        }
    }
    return true;
}

bool LoadTables::Make(int first, int count, int threads, std::vector<LoadGame>& games,
                      std::string& error) const {
    std::vector<LoadGame> made(static_cast<std::size_t>(count));
    threads = std::max(1, std::min(threads, count));
    // One char a thread and not vector<bool>, whose packed bits would make several threads write
    // to the same memory.
    std::vector<char> done(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        // Slices differ by at most one game: 10 games on 4 threads start at 0, 2, 5 and 7, which
        // gives 2, 3, 2 and 3 games.
        const int from = count * w / threads;
        const int many = count * (w + 1) / threads - from;
        workers.emplace_back([&, w, from, many] {
            done[static_cast<std::size_t>(w)] = MakeRange(first + from, many, made.data() + from);
        });
    }
    for (std::thread& worker : workers) worker.join();
    if (std::count(done.begin(), done.end(), 0) != 0) {
        error = "a game could not be signed into, made or joined";
        return false;
    }
    games.insert(games.end(), std::make_move_iterator(made.begin()),
                 std::make_move_iterator(made.end()));
    return true;
}

}  // namespace torva::bench
