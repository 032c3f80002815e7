// Drives an online game through the server.
#include "tests/server/support/OnlineMatch.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Json.h"
#include "server/services/ServerClock.h"
#include "server/storage/Database.h"
#include "tests/server/support/LegalMove.h"

namespace torva::test {

// Plays a match in rounds: the clients poll the table, then the one holding the moving seat sends
// a move worked out from the database, and if there is none, time is let pass. The two
// constructors differ in who owns the database; reader_ points at it either way and is null when
// opening failed. seen_ outlives a Play call, so a later call resumes polling from the steps
// already seen.
OnlineMatch::OnlineMatch(std::vector<ProtocolClient*> clients, const std::string& databaseTarget,
                         server::ServerClock* clock)
    : clients_(std::move(clients)), clock_(clock) {
    std::string error;
    own_ = server::OpenDatabase(databaseTarget, error);
    reader_ = own_.get();
    seen_.assign(clients_.size(), 0);
}

OnlineMatch::OnlineMatch(std::vector<ProtocolClient*> clients, server::Database& db,
                         server::ServerClock* clock)
    : clients_(std::move(clients)), reader_(&db), clock_(clock) {
    seen_.assign(clients_.size(), 0);
}

OnlineMatch::~OnlineMatch() = default;

int OnlineMatch::HighestStepSeen() const {
    // Needs at least one client, as an empty list has no largest element.
    return *std::max_element(seen_.begin(), seen_.end());
}

bool OnlineMatch::Move(MatchReport& report) {
    if (!reader_ || clients_.empty()) return false;
    const auto move = server::LegalMoves::Of(*reader_, std::stoll(clients_[0]->gameId));
    if (!move) return false;
    for (ProtocolClient* client : clients_) {
        if (client->seat != move->seat) continue;
        const auto sent = client->Step(move->sent);
        // The server answers a move with the mover's view of the state after it.
        const bool accepted = sent.transportOk && json::Read<GameState>(sent.body).has_value();
        // A lost reply and a body that is no state both count as refused.
        accepted ? ++report.acceptedSteps : ++report.refusedSteps;
        return accepted;
    }
    return false;  // a seat no client plays: the server moves for it when its time comes
}

MatchReport OnlineMatch::Play(int pollLimit, int stopAfterSteps, bool keepBodies) {
    MatchReport report;
    report.chatLinesSeen.assign(clients_.size(), 0);
    std::vector<bool> sawEnd(clients_.size(), false);
    // The limit is checked between rounds, so a round once begun is finished: 3 clients with a
    // limit of 10 make 12 polls.
    while (report.polls < pollLimit) {
        for (size_t i = 0; i < clients_.size(); ++i) {
            ++report.polls;
            const auto state = clients_[i]->Table(seen_[i]);
            if (keepBodies) report.replyBodies.push_back(clients_[i]->lastBody);
            if (!state) continue;
            if (!state->gameTurn.gameMessage.text.empty()) ++report.chatLinesSeen[i];
            if (i == 0) report.last = *state;
            if (state->gameTurn.gameFinishStatus.finishgame != 0) sawEnd[i] = true;
            // Never goes back, so a reply with a lower index does not make the next poll ask from
            // an earlier step.
            seen_[i] = std::max(seen_[i], state->gameTurn.gameturnindex);
        }
        if (std::all_of(sawEnd.begin(), sawEnd.end(), [](bool end) { return end; })) {
            report.finished = true;
            return report;
        }
        if (Move(report)) {
            if (stopAfterSteps > 0 && report.acceptedSteps >= stopAfterSteps) return report;
            // After an accepted move the clients poll again at once, with no time let pass.
            continue;
        }
        // Nobody here is to move: a stage, or a seat the server plays, falls due in a moment.
        if (clock_) {
            clock_->Advance(1);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return report;
}

}  // namespace torva::test
