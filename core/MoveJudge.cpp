// Judging a sent move: the preconditions, the cards that left the hand, the move replayed through
// the rules, and the seat's view of the result compared with what was sent.
#include "core/MoveJudge.h"

#include <algorithm>
#include <tuple>

#include "core/CoreController.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "core/StateValidator.h"
#include "engine/Json.h"

namespace torva {

namespace {

// A move lays at most a hand; a hand of more cards than this is no position of play, and the
// search over the orders of laying grows with 2 to this power.
constexpr size_t kMoveCardLimit = 16;

// Always false, so a check can refuse and give its reason in one return statement. `why` may be
// null.
bool Refuse(std::string* why, const char* text) {
    if (why != nullptr) *why = text;
    return false;
}

// Covers all four fields, so a card with a known index but an altered rank, suit or price is a
// different card. The tuple also gives Sorted its order.
auto CardKey(const Card& card) {
    return std::make_tuple(card.cardindex, card.rank, card.suit, card.price);
}

bool SameCard(const Card& a, const Card& b) {
    return CardKey(a) == CardKey(b);
}

std::vector<Card> Sorted(std::vector<Card> cards) {
    std::sort(cards.begin(), cards.end(),
              [](const Card& a, const Card& b) { return CardKey(a) < CardKey(b); });
    return cards;
}

// Order within a pile does not matter, but repeats do: indexes 5, 9 equal 9, 5, while 5, 5 differ
// from 5, 9.
bool SameSet(const Cards& a, const Cards& b) {
    if (a.cardslist.size() != b.cardslist.size()) return false;
    const std::vector<Card> x = Sorted(a.cardslist);
    const std::vector<Card> y = Sorted(b.cardslist);
    return std::equal(x.begin(), x.end(), y.begin(), SameCard);
}

// The piles themselves are compared in order, since a pile's index says whose it is. The size test
// comes first because std::equal reads as many elements from `b` as `a` has.
bool SameSets(const std::vector<Cards>& a, const std::vector<Cards>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameSet);
}

bool SameLines(const std::vector<Cards>& a, const std::vector<Cards>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Cards& x, const Cards& y) {
               return x.flag == y.flag && SameSet(x, y);
           });
}

// The trump list is the one list compared card by card in its order; the other piles compare as
// sets.
bool SameField(const CardsOnField& a, const CardsOnField& b) {
    const auto& ta = a.trumplist.cardslist;
    const auto& tb = b.trumplist.cardslist;
    return a.throwline == b.throwline && a.coverline == b.coverline && SameSet(a.deck, b.deck) &&
           SameSet(a.beatoff, b.beatoff) && SameLines(a.fieldlist, b.fieldlist) &&
           SameSets(a.cardshandlist, b.cardshandlist) &&
           SameSets(a.cardstricklist, b.cardstricklist) && ta.size() == tb.size() &&
           std::equal(ta.begin(), ta.end(), tb.begin(), SameCard);
}

bool SameEntries(const std::vector<TurnPlayers>& a, const std::vector<TurnPlayers>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const TurnPlayers& x, const TurnPlayers& y) {
                                                  return x.turntype == y.turntype &&
                                                         x.turnevent == y.turnevent &&
                                                         x.isturn == y.isturn;
                                              });
}

// `gameturnindex` is not compared here; MayMove has already matched the sent one with the stored
// step.
bool SameTurn(const GameTurn& a, const GameTurn& b) {
    return a.playerturnindex == b.playerturnindex && a.playertrickindex == b.playertrickindex &&
           a.rubber == b.rubber && a.gameturnevent == b.gameturnevent &&
           a.gameFinishStatus.finishgame == b.gameFinishStatus.finishgame &&
           SameEntries(a.turnPlayers, b.turnPlayers);
}

// Other player fields may differ without a refusal. They have no effect on the outcome, because
// Judge returns the replayed state and not the sent one.
bool SameScores(const Players& a, const Players& b) {
    const auto& x = a.playerslist;
    const auto& y = b.playerslist;
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](const Player& p, const Player& q) {
               const DataGameScore& s = p.datagamescore;
               const DataGameScore& t = q.datagamescore;
               return s.score == t.score && s.subscore == t.subscore && s.resultat == t.resultat;
           });
}

// Whether `sent` shows what the seat sees of `expected`, on everything a move may touch.
bool SameView(const GameState& expected, const GameState& sent, int seat, std::string* why) {
    // The replayed state knows every card, so it is masked for the seat first; otherwise hidden
    // cards would never match the placeholders sent.
    const GameState view = SeatView::Of(expected, seat);
    if (!SameField(view.cardsonfield, sent.cardsonfield)) {
        return Refuse(why, "the cards lie otherwise than the move leaves them");
    }
    if (!SameTurn(view.gameTurn, sent.gameTurn)) {
        return Refuse(why, "the turn differs from the one the move leads to");
    }
    // Comparing the written text covers every setting that is serialized, without a field list to
    // maintain here.
    if (json::Write(view.gameSettings) != json::Write(sent.gameSettings)) {
        return Refuse(why, "the settings were changed");
    }
    if (!SameScores(view.players, sent.players)) {
        return Refuse(why, "the seats or their scores were changed");
    }
    return true;
}

// Matches by index alone. Altered rank, suit or price of a kept card is caught later, when
// SameView compares whole cards.
bool Holds(const std::vector<Card>& cards, const Card& card) {
    return std::any_of(cards.begin(), cards.end(),
                       [&](const Card& c) { return c.cardindex == card.cardindex; });
}

}  // namespace

// The sent state serves as a claim to be tested and is never returned. The seat's cards and event
// are read from it, replayed on a copy of the stored state, and the seat's view of the result must
// equal what was sent. On success the caller gets the replayed state with all cards known.
std::optional<GameState> MoveJudge::Judge(const GameState& stored, const GameState& sent, int seat,
                                          std::string* why) {
    if (!MayMove(stored, sent, seat, why)) return std::nullopt;
    const std::optional<Claim> claim = ClaimOf(stored, sent, seat, why);
    if (!claim || !Play(stored, *claim, seat, why)) return std::nullopt;
    if (!SameView(world_.gameState, sent, seat, why)) return std::nullopt;
    return world_.gameState;
}

bool MoveJudge::MayMove(const GameState& stored, const GameState& sent, int seat,
                        std::string* why) {
    std::string invalid;
    // Checked before anything else, since the later steps index into the stored state and replay
    // from it.
    if (!StateValidator::IsPlayable(stored, &invalid)) {
        if (why != nullptr) *why = "the stored state is not playable: " + invalid;
        return false;
    }
    const GameTurn& turn = stored.gameTurn;
    if (turn.gameFinishStatus.finishgame != 0) return Refuse(why, "the game is over");
    if (turn.gameturnevent != GameTurnEvent::turnplayers) {
        return Refuse(why, "no player's turn is open");
    }
    if (seat != turn.playerturnindex) return Refuse(why, "it is not this seat's turn");
    const Player* player = ElementAt(stored.players.playerslist, seat);
    if (player == nullptr || player->HasLeftGame() || player->IsOutGame()) {
        return Refuse(why, "the seat is not in the game");
    }
    // The rules find a player's hand and turn entry by the player's own index.
    if (player->dataplayer.playerindex != seat) {
        return Refuse(why, "the seat's record is another's");
    }
    // Ties the move to the position it was made from: with step 12 stored, a move sent for step 11
    // is refused.
    if (sent.gameTurn.gameturnindex != turn.gameturnindex) {
        return Refuse(why, "the step index is not the stored one");
    }
    if (!SeatView::ShowsOnlyView(sent, seat)) {
        return Refuse(why, "the state shows cards the seat may not see");
    }
    return true;
}

// Finds the laid cards by difference: a stored hand of 3, 8, 20 and a sent hand of 8 claim 3 and
// 20. Where those cards were put is left for SameView to check.
std::optional<MoveJudge::Claim> MoveJudge::ClaimOf(const GameState& stored, const GameState& sent,
                                                   int seat, std::string* why) {
    const Cards* before = ElementAt(stored.cardsonfield.cardshandlist, seat);
    const Cards* after = ElementAt(sent.cardsonfield.cardshandlist, seat);
    const TurnPlayers* entry = ElementAt(sent.gameTurn.turnPlayers, seat);
    if (before == nullptr || after == nullptr || entry == nullptr) {
        Refuse(why, "the seat has no hand or turn entry");
        return std::nullopt;
    }
    std::vector<Card> kept;
    for (const Card& card : after->cardslist) {
        // The last test stops a repeated card: in a sent hand of 8, 8 the second is already in
        // `kept`.
        if (SeatView::IsHidden(card) || !Holds(before->cardslist, card) || Holds(kept, card)) {
            Refuse(why, "the hand holds a card it did not hold");
            return std::nullopt;
        }
        kept.push_back(card);
    }
    Claim claim;
    for (const Card& card : before->cardslist) {
        if (!Holds(kept, card)) claim.cards.push_back(card);
    }
    if (entry->turnevent != PlayerTurnEvent::Turn && entry->turnevent != PlayerTurnEvent::Pass) {
        Refuse(why, "the move is neither a turn nor a pass");
        return std::nullopt;
    }
    claim.event = entry->turnevent;
    return claim;
}

bool MoveJudge::Play(const GameState& stored, const Claim& claim, int seat, std::string* why) {
    // Replaces whatever an earlier judgement left behind, so a refused move does not affect the
    // next one.
    world_.gameState = stored;
    GameState& state = world_.gameState;
    const Player* player = state.players.At(seat);
    TurnPlayers* entry = state.gameTurn.Turn(seat);
    if (player == nullptr || entry == nullptr) return Refuse(why, "the seat has no turn entry");
    // Must come before LayOneByOne, which sizes its table and its bit masks by this count.
    if (claim.cards.size() > kMoveCardLimit) return Refuse(why, "too many cards for one move");
    CardsController& cards = world_.cardsController;
    const int led = static_cast<int>(cards.GetThrowline().size());
    const auto cover = cards.GetCoverline();
    // What the cover still lacks: three cards led and one laid leave 2.
    const int missing = led - (cover ? static_cast<int>(cover->size()) : 0);
    const int moved = static_cast<int>(claim.cards.size());
    // Set before laying, so the snapshots that LayFrom restores already carry the claimed event.
    entry->turnevent = claim.event;
    if (entry->turntype == PlayerTurnType::Throw) {
        if (claim.event == PlayerTurnEvent::Pass) return Refuse(why, "a lead cannot be a pass");
        if (moved == 0) return Refuse(why, "a lead lays at least one card");
        if (!LayOneByOne(seat, claim.cards)) return Refuse(why, "the rules do not allow this lead");
    } else if (entry->turntype == PlayerTurnType::Cover) {
        const Cards* hand = state.cardsonfield.Hand(seat);
        const int held = hand == nullptr ? 0 : static_cast<int>(hand->cardslist.size());
        if (claim.event == PlayerTurnEvent::Pass) {
            // A short hand gives all it has: lacking 3 with 2 held, the pass lays 2; with 5 held,
            // it lays 3. The lower bound keeps the count from going negative.
            if (moved != std::clamp(missing, 0, held)) {
                return Refuse(why, "a pass lays as many cards as the cover lacks");
            }
            // Laid in one go without asking for candidates, because cards given up in a pass need
            // not beat the lead.
            cards.SetThrowCardsByTurnType(*player, claim.cards);
        } else {
            if (moved != missing || moved == 0) return Refuse(why, "a cover covers the whole lead");
            if (!LayOneByOne(seat, claim.cards)) {
                return Refuse(why, "the rules do not allow this cover");
            }
        }
    } else {
        return Refuse(why, "the seat has no turn type");
    }
    // SameView compares with the position after the move is closed, so this has to run before Play
    // returns.
    StageRules(world_).EndMove();
    return true;
}

bool MoveJudge::LayOneByOne(int seat, const std::vector<Card>& cards) {
    // The lines are kept sorted, so the position after laying some cards does not depend on their
    // order: a set of laid cards that failed once fails in every order.
    std::vector<bool> failed(size_t{1} << cards.size(), false);
    // One flag for each subset of the cards, 16 flags for four cards, starting from the empty
    // subset.
    return LayFrom(seat, cards, 0, failed);
}

// Depth-first search for an order in which each card is a candidate when its turn comes. Bit i of
// `laid` stands for `cards[i]`. On success the cards stay laid in `world_`; when no order is
// found, the position is back as it was on entry.
bool MoveJudge::LayFrom(int seat, const std::vector<Card>& cards, std::uint32_t laid,
                        std::vector<bool>& failed) {
    // Three cards give 7, binary 111. With no cards the value is 0 and the search succeeds at
    // once.
    const std::uint32_t all = (std::uint32_t{1} << cards.size()) - 1;
    if (laid == all) return true;
    if (failed[laid]) return false;
    const GameState before = world_.gameState;
    const Player* player = world_.gameState.players.At(seat);
    if (player == nullptr) return false;
    // One list serves the whole loop, as each failed try puts back the position it was computed
    // for.
    const std::vector<Card> candidates = world_.logic.GetThrowCardsByTurnType(*player);
    for (size_t i = 0; i < cards.size(); ++i) {
        const std::uint32_t bit = std::uint32_t{1} << i;
        if ((laid & bit) != 0 || !Holds(candidates, cards[i])) continue;
        // Fetched again because restoring the state below assigns the player list, which may leave
        // the earlier pointer stale.
        player = world_.gameState.players.At(seat);
        if (player == nullptr) return false;
        world_.cardsController.SetThrowCardsByTurnType(*player, {cards[i]});
        if (LayFrom(seat, cards, laid | bit, failed)) return true;
        world_.gameState = before;
    }
    // Spares repeated work: if laying A then B led nowhere, trying B then A reaches the same
    // subset and stops at the flag.
    failed[laid] = true;
    return false;
}

}  // namespace torva
