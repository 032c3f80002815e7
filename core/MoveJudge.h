// Whether a state sent by one seat of an online game is exactly one legal move of the player whose
// turn it is, judged by the rules themselves: the server accepts such a step and keeps its own
// computed state, never the one sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"

namespace torva {

class CoreController;

class MoveJudge {
public:
    // `world` is a scratch world: its game state is overwritten by every judgement.
    explicit MoveJudge(CoreController& world) : world_(world) {}

    // The full state after `seat`'s move from `stored`, when `sent` (the seat's own view after the
    // move, at the step index of `stored`) is exactly one legal move of the player whose turn it is
    // and changes nothing else; none otherwise, and `why` (when given) says what. The step index
    // of the result is that of `stored`: the caller numbers the step.
    std::optional<GameState> Judge(const GameState& stored, const GameState& sent, int seat,
                                   std::string* why = nullptr);

private:
    // The move the sent state claims: the cards that left the seat's hand and the event chosen.
    struct Claim {
        std::vector<Card> cards;
        PlayerTurnEvent event = PlayerTurnEvent::Turn;
    };

    static bool MayMove(const GameState& stored, const GameState& sent, int seat, std::string* why);
    static std::optional<Claim> ClaimOf(const GameState& stored, const GameState& sent, int seat,
                                        std::string* why);
    // Plays the claim on the world from `stored`; false when the rules do not allow it.
    bool Play(const GameState& stored, const Claim& claim, int seat, std::string* why);
    // Lays `cards` one by one, each a candidate of the rules when laid, in some order.
    bool LayOneByOne(int seat, const std::vector<Card>& cards);
    bool LayFrom(int seat, const std::vector<Card>& cards, std::uint32_t laid,
                 std::vector<bool>& failed);

    CoreController& world_;
};

}  // namespace torva
