// Plays and records one game for the load (see the header).
#include "bench/server/ScriptRecorder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Json.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/ProtocolClient.h"
#include "tests/server/support/RobotSeat.h"

namespace torva::bench {

namespace {

using test::ProtocolClient;
constexpr int kSeats = 3;
// A step index no recorded game reaches: its digits mark where the index goes.
constexpr int kIndexMark = 2000000001;

// The recording players' tokens are not for the file: the server ignores who a sent state says
// sits where, so the seats keep only their game fields.
void Anonymous(GameState& state) {
    for (Player& player : state.players.playerslist) {
        player.netdatalogin.regtoken.clear();
        player.netdatalogin.gametoken.clear();
    }
}

// Works on its own copy of the state, so the caller's step keeps its tokens and its real index.
// The result is the form-encoded state cut in two at the place where the index stands.
std::optional<ScriptStep> Encoded(ProtocolClient& client, int seat, GameState state) {
    Anonymous(state);
    state.gameTurn.gameturnindex = kIndexMark;
    // The field has an empty name, so the encoded text begins with the equals sign, which substr
    // drops to leave the bare value.
    const std::string data = client.http().Encode({{"", json::Write(state)}}).substr(1);
    const std::string mark = std::to_string(kIndexMark);
    const std::size_t at = data.find(mark);
    // The mark must occur exactly once: with none there is nowhere to put an index, and with two
    // the cut could fall at the wrong one.
    if (at == std::string::npos || data.find(mark, at + 1) != std::string::npos)
        return std::nullopt;
    // For example, A2000000001B is kept as A and B, and A, 5, B joined again is the same step sent
    // at index 5.
    return ScriptStep{seat, data.substr(0, at), data.substr(at + mark.size())};
}

// Client 0 has to make the game before the others join, since they join by its gameId. `made` is
// filled before the make request, so it may hold a state even when this returns false.
bool Seated(std::vector<std::unique_ptr<ProtocolClient>>& clients, std::uint64_t seed,
            std::string& made) {
    for (auto& client : clients) {
        const auto login = client->LoginFree();
        if (!login || login->error.value_or("") != "2") return false;
    }
    GameState state = test::MadeOnline(GameName::Torva, kSeats, clients[0]->Self(), seed);
    // Only the copy loses its tokens; the state passed to Make still carries them.
    GameState kept = state;
    Anonymous(kept);
    made = json::Write(kept);
    const auto maker = clients[0]->Make(state);
    if (!maker || clients[0]->gameId == "-1") return false;
    for (std::size_t i = 1; i < clients.size(); ++i) {
        const auto joined = clients[i]->Join(clients[0]->gameId);
        if (!joined || joined->dataconnect != "700") return false;
    }
    return true;
}

}  // namespace

std::optional<LoadScript> ScriptRecorder::Record(std::uint64_t seed, std::string& why,
                                                 int pollLimit) {
    std::vector<std::unique_ptr<ProtocolClient>> clients;
    for (int i = 0; i < kSeats; ++i) {
        clients.push_back(
            std::make_unique<ProtocolClient>(server_.url, server_.caFile, server_.accessCode));
    }
    LoadScript script;
    if (!Seated(clients, seed, script.made)) {
        why = "sign-in, make or join failed";
        return std::nullopt;
    }
    std::vector<test::RobotSeat> robots;
    // The highest step index each seat has been shown. Starting at 0 means a state at index 0 is
    // passed over.
    std::vector<int> seen(clients.size(), 0);
    for (auto& client : clients) robots.emplace_back(client->seat, seed * 7 + client->seat);
    // The limit is tested between rounds of all seats, so a limit of 10 lets 12 polls through.
    for (int polls = 0; polls < pollLimit;) {
        for (std::size_t i = 0; i < clients.size(); ++i, ++polls) {
            const auto state = clients[i]->Table(seen[i]);
            if (!state) {
                why = "a poll was not answered with a state: " + clients[i]->lastBody;
                return std::nullopt;
            }
            if (state->gameTurn.gameFinishStatus.finishgame != 0) return script;
            if (state->gameTurn.gameturnindex <= seen[i]) continue;
            // Set before the robot is asked, so a seat with nothing to do is not asked again until
            // the index rises.
            seen[i] = state->gameTurn.gameturnindex;
            const auto step = robots[i].NextStep(*state);
            if (!step) continue;
            // The script's step k must be the one sent at index k + 1.
            if (step->gameTurn.gameturnindex != static_cast<int>(script.steps.size()) + 1) {
                why = "a robot step carries index " + std::to_string(step->gameTurn.gameturnindex);
                return std::nullopt;
            }
            const auto sent = clients[i]->Step(*step);
            const auto reply = json::Read<DataConnect>(sent.body);
            if (!sent.transportOk || !reply || reply->dataconnect != clients[i]->gameId) {
                why = "a robot step was refused: " + sent.body;
                return std::nullopt;
            }
            // Reached only after the server has accepted the step, so a refused one never enters
            // the script.
            auto encoded = Encoded(*clients[i], clients[i]->seat, *step);
            if (!encoded) {
                why = "the step index is not once in the state";
                return std::nullopt;
            }
            script.steps.push_back(std::move(*encoded));
        }
    }
    why = "the game did not end within " + std::to_string(pollLimit) + " polls";
    return std::nullopt;
}

}  // namespace torva::bench
