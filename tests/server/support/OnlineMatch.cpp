// Drives an online game through the server.
#include "tests/server/support/OnlineMatch.h"

#include <algorithm>

#include "engine/Json.h"

namespace torva::test {

OnlineMatch::OnlineMatch(std::vector<ProtocolClient*> clients, std::uint64_t seed)
    : clients_(std::move(clients)) {
    for (ProtocolClient* client : clients_) {
        seats_.emplace_back(client->seat, seed + static_cast<std::uint64_t>(client->seat) * 101);
        seen_.push_back(0);
    }
}

OnlineMatch::~OnlineMatch() = default;

int OnlineMatch::HighestStepSeen() const {
    return *std::max_element(seen_.begin(), seen_.end());
}

MatchReport OnlineMatch::Play(int pollLimit, int stopAfterSteps, bool keepBodies) {
    MatchReport report;
    report.chatLinesSeen.assign(clients_.size(), 0);
    std::vector<bool> sawEnd(clients_.size(), false);
    while (report.polls < pollLimit) {
        for (size_t i = 0; i < clients_.size(); ++i) {
            ++report.polls;
            const auto state = clients_[i]->Table(seen_[i]);
            if (keepBodies) report.replyBodies.push_back(clients_[i]->lastBody);
            if (!state) continue;
            if (!state->gameTurn.gameMessage.text.empty()) ++report.chatLinesSeen[i];
            if (i == 0) report.last = *state;
            if (state->gameTurn.gameFinishStatus.finishgame != 0) sawEnd[i] = true;
            if (state->gameTurn.gameturnindex <= seen_[i]) continue;
            seen_[i] = state->gameTurn.gameturnindex;
            const auto step = seats_[i].NextStep(*state);
            if (!step) continue;
            const auto sent = clients_[i]->Step(*step);
            const bool accepted =
                sent.transportOk && json::Read<DataConnect>(sent.body).has_value();
            accepted ? ++report.acceptedSteps : ++report.refusedSteps;
            if (stopAfterSteps > 0 && report.acceptedSteps >= stopAfterSteps) return report;
        }
        if (std::all_of(sawEnd.begin(), sawEnd.end(), [](bool end) { return end; })) {
            report.finished = true;
            return report;
        }
    }
    return report;
}

}  // namespace torva::test
