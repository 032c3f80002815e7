// The checks of a received board state.
#include "flow/BoardStateCheck.h"

#include "core/GameState.h"
#include "core/SeatView.h"
#include "core/StateValidator.h"

namespace torva {

namespace {

constexpr long long kFewestSeats = 2;

bool Refuse(std::string* why, const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
}

std::string Text(long long number) {
    return std::to_string(number);
}

}  // namespace

bool BoardStateCheck::SeatsUsable(const GameState& received, std::string* why) {
    const auto& seats = received.players.playerslist;
    const auto count = static_cast<long long>(seats.size());
    if (count < kFewestSeats || count > kSeatLimit) return Refuse(why, Text(count) + " seats");
    if (received.gameSettings.MaxPlayers() != count) {
        return Refuse(why, "settings for " + Text(received.gameSettings.MaxPlayers()) +
                               " players at " + Text(count) + " seats");
    }
    if (received.gameSettings.indexgametype != GameType::Net) {
        return Refuse(why, "game type " + Text(ToInt(received.gameSettings.indexgametype)));
    }
    // The rules find a seat's turn entry and hand by the index the player carries.
    for (long long seat = 0; seat < count; ++seat) {
        const int index = seats[static_cast<size_t>(seat)].dataplayer.playerindex;
        if (index != seat) {
            return Refuse(why, "seat " + Text(seat) + " carries player index " + Text(index));
        }
    }
    return true;
}

bool BoardStateCheck::SameSeats(const GameState& received, const GameState& current,
                                std::string* why) {
    if (received.players.Count() == current.players.Count()) return true;
    return Refuse(why, Text(received.players.Count()) + " seats in a game of " +
                           Text(current.players.Count()));
}

bool BoardStateCheck::FillsToPlayable(const GameState& received, const GameState& current,
                                      int turnscount, long long seat, std::string* why,
                                      ImaginedCards::Filled* filled) {
    // The server hides by the same rules as the seat's own view: a state that hides some of what
    // the seat may not see and shows the rest is no view it sends.
    if (!ImaginedCards::PlaceholdersUnseen(received, seat)) {
        return Refuse(why, "a placeholder where seat " + Text(seat) + " sees");
    }
    if (!SeatView::ShowsOnlyView(received, seat)) {
        return Refuse(why, "placeholders in a state that is not the view of seat " + Text(seat));
    }
    // Before this game's first step the client's cards are another game's: nothing to remember.
    auto result = ImaginedCards::Fill(received, turnscount >= 1 ? current : GameState{}, seat, why);
    if (!result) return false;
    std::string fault;
    if (!StateValidator::IsPlayable(result->state, &fault)) return Refuse(why, fault);
    if (filled != nullptr) *filled = std::move(*result);
    return true;
}

bool BoardStateCheck::Acceptable(const GameState& received, const GameState& current,
                                 int turnscount, long long seat, std::string* why,
                                 ImaginedCards::Filled* filled) {
    const int step = received.gameTurn.gameturnindex;
    if (step < 0 || step > kMostSteps) return Refuse(why, "step index " + Text(step));
    if (!SeatsUsable(received, why)) return false;
    if (step == 0) {
        // Settings of a waiting game would change the rules of one under way.
        if (turnscount >= 1)
            return Refuse(why, "a waiting game's state after step " + Text(turnscount));
        return true;
    }
    if (step <= turnscount) return SameSeats(received, current, why);
    if (SeatView::HiddenCount(received) > 0) {
        return FillsToPlayable(received, current, turnscount, seat, why, filled);
    }
    std::string fault;
    if (!StateValidator::IsPlayable(received, &fault)) return Refuse(why, fault);
    if (filled != nullptr) *filled = ImaginedCards::Filled{received, {}};
    return true;
}

}  // namespace torva
