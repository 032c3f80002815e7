// The robot player, the cards a player may play now, and the combination tests.
#include "core/Logic.h"

#include <algorithm>
#include <string>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "engine/Log.h"

namespace torva {

namespace {

// Works out which hand cards may be played from the lines on the table, and moves a robot by those
// same candidates. RunLogicTurn branches on the seat's turn type: a lead goes through
// LeadLongestSuit, a cover through CoverOneByOne and a pass through DropCards, and all three lay
// cards through the cards controller. Candidates are computed afresh from the game state at each
// call, so a card laid in one step counts in the next. Separately, PlayerWithCombo runs the
// combination tests over the hands in a fixed order and returns the first match.
constexpr int kAceFace = 14;
constexpr int kTenFace = 10;
constexpr int kSixFace = 6;
constexpr int kForeheadPoints = 40;

bool HasSuit(const std::vector<Card>& cards, int suit) {
    return std::any_of(cards.begin(), cards.end(), [&](const Card& c) { return c.suit == suit; });
}

// The leading space parts the name from the player index that Found writes before it. An event
// with no name here gives an empty string, so just the index is logged.
const char* ComboLogName(GameHistoryEnyEvent comboname) {
    switch (comboname) {
        case GameHistoryEnyEvent::torva:
            return " Торва";
        case GameHistoryEnyEvent::fourends:
            return " 4 конца";
        case GameHistoryEnyEvent::fourforehead:
            return " 4 лба";
        case GameHistoryEnyEvent::moskva:
            return " Москва";
        case GameHistoryEnyEvent::smallmoskva:
            return " малая Москва";
        case GameHistoryEnyEvent::molodka:
            return " Молодка";
        default:
            return "";
    }
}

}  // namespace

GameState& Logic::State() {
    return coreController.gameState;
}

int Logic::TrumpSuit() {
    return coreController.cardsController.GetTrump().suit;
}

// A trump target falls to a higher trump alone. Against a plain target a trump of whatever rank
// wins, as does a higher card of the target's suit; equal rank never beats.
bool Logic::Beats(const Card& card, const Card& target, int trumpSuit) const {
    if (target.suit == trumpSuit) return card.suit == trumpSuit && card.rank > target.rank;
    return (card.suit == target.suit && card.rank > target.rank) || card.suit == trumpSuit;
}

// The copy lets callers sort and erase without disturbing the hand in the state. A player without
// a hand gives an empty list, the same as an empty hand.
std::vector<Card> Logic::HandCopy(const Player& player) {
    const Cards* hand = State().cardsonfield.Hand(player.dataplayer.playerindex);
    return hand == nullptr ? std::vector<Card>{} : hand->cardslist;
}

// --- candidates -------------------------------------------------------------------------------

std::vector<Card> Logic::GetThrowCardsByTurnType(const Player& player) {
    const PlayerTurnType type = coreController.cardsController.TurnTypeOf(player);
    if (type == PlayerTurnType::Throw) return ThrowCards(player);
    if (type == PlayerTurnType::Cover) return CoverCards(player);
    return {};
}

// With nothing led yet the whole hand may open. After that a card must share a suit with some card
// already led, so a lead opened in one suit stays in it.
std::vector<Card> Logic::ThrowCards(const Player& player) {
    std::vector<Card> hand = HandCopy(player);
    const std::vector<Card> lead = coreController.cardsController.GetThrowline();
    if (lead.empty()) return hand;
    std::erase_if(hand, [&](const Card& card) { return !HasSuit(lead, card.suit); });
    return hand;
}

std::vector<Card> Logic::CoverCards(const Player& player) {
    std::vector<Card> covcards;
    if (!NewCheckListRepCards(player, covcards)) covcards.clear();
    return covcards;
}

// Works in two passes: first whether the whole lead can be covered at all, then which single hand
// cards may be laid next. Failing the first pass means there is no candidate, even if some cards
// could beat part of the lead.
bool Logic::NewCheckListRepCards(const Player& player, std::vector<Card>& covcards) {
    CardsController& cards = coreController.cardsController;
    const Card trump = cards.GetTrump();
    std::vector<Card> pool = HandCopy(player);
    const std::vector<Card> target = cards.GetThrowline();
    std::vector<Card> laid;
    const auto cover = cards.GetCoverline();
    // Cards of an unfinished cover still count towards the lead: with three led and one laid, the
    // pool is that card plus the hand. A cover already as long as the lead is left out.
    if (State().cardsonfield.fieldlist.size() > 1 && cover && cover->size() != target.size()) {
        laid = *cover;
    }
    pool.insert(pool.end(), laid.begin(), laid.end());
    CardsController::SortCardsRank(pool, trump);

    covcards.clear();
    // Each led card takes the first pool card that beats it, and that card leaves the pool so it
    // cannot answer twice. With two plain cards led and a single trump as the sole winner, the
    // trump takes the first and the second stays open.
    for (const Card& wanted : target) {
        const auto found = std::find_if(
            pool.begin(), pool.end(), [&](const Card& c) { return Beats(c, wanted, trump.suit); });
        if (found == pool.end()) continue;
        covcards.push_back(*found);
        pool.erase(found);
    }
    // On this return `covcards` holds a partial match, not candidates; CoverCards clears it.
    if (covcards.size() < target.size()) return false;

    covcards = HandCopy(player);
    CardsController::SortCardsRank(covcards, trump);
    std::erase_if(covcards, [&](const Card& c) { return !CheckInsertCard(target, laid, c); });
    return true;
}

// Tries the card together with those already laid, sorted as one cover, and compares the result
// with the lead position by position. It therefore relies on the lead being in the same sort
// order.
bool Logic::CheckInsertCard(const std::vector<Card>& listincolumntable,
                            const std::vector<Card>& listonrepcards, const Card& thiscard) {
    const Card trump = coreController.cardsController.GetTrump();
    std::vector<Card> laid = listonrepcards;
    laid.push_back(thiscard);
    CardsController::SortCardsRank(laid, trump);
    // A cover still being built is tested just as far as it reaches. With two cards led and none
    // laid, a new card meets the first led card; with one laid, both pairs must hold.
    const size_t common = std::min(laid.size(), listincolumntable.size());
    for (size_t i = 0; i < common; ++i) {
        if (!Beats(laid[i], listincolumntable[i], trump.suit)) return false;
    }
    return true;
}

void Logic::DropCards(const Player& player) {
    CardsController& cards = coreController.cardsController;
    cards.SetThrowCardsByTurnType(player, cards.DropPureCards(player));
}

// --- the robot's move -------------------------------------------------------------------------

void Logic::RunLogicTurn(const Player& player, ActionType _actionType, const Response& response) {
    (void)_actionType;  // every kind of action plays the same way
    // A stopped robot returns without calling `response`, so a caller cannot count on an answer
    // here.
    if (stopaction) return;
    std::vector<Card> chosen;
    const PlayerTurnType type = coreController.cardsController.TurnTypeOf(player);
    if (type == PlayerTurnType::Throw) {
        LeadLongestSuit(player, chosen);
    } else if (type == PlayerTurnType::Cover) {
        TurnPlayers* entry = State().gameTurn.Turn(player.dataplayer.playerindex);
        // No candidate means the lead cannot be covered, which turns the move into a pass. The
        // event must be set before the next test, which also accepts a pass decided earlier. In a
        // pass `chosen` stays empty.
        if (GetThrowCardsByTurnType(player).empty()) entry->turnevent = PlayerTurnEvent::Pass;
        if (entry->turnevent == PlayerTurnEvent::Pass) {
            DropCards(player);
        } else {
            CoverOneByOne(player, chosen);
        }
    }
    if (response) response(chosen);
}

// If a lead is already on the table, it is extended by every hand card that ThrowCards allows.
// Otherwise the longest suit of the hand opens.
void Logic::LeadLongestSuit(const Player& player, std::vector<Card>& chosen) {
    CardsController& cards = coreController.cardsController;
    if (!cards.GetThrowline().empty()) {
        chosen = ThrowCards(player);
    } else {
        std::vector<Card> sorted = HandCopy(player);
        CardsController::SortCardsRank(sorted, cards.GetTrump());
        for (int suit = 0; suit < 4; ++suit) {
            std::vector<Card> ofSuit;
            std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(ofSuit),
                         [&](const Card& c) { return c.suit == suit; });
            // The strict comparison keeps the lower suit number on a tie: lengths 2, 3, 3, 1
            // choose suit 1. An empty hand leaves `chosen` empty.
            if (ofSuit.size() > chosen.size()) chosen = std::move(ofSuit);
        }
    }
    cards.SetThrowCardsByTurnType(player, chosen);
}

void Logic::CoverOneByOne(const Player& player, std::vector<Card>& chosen) {
    CardsController& cards = coreController.cardsController;
    // Counted before laying starts, so the loop is bounded by the lead, whatever the candidates
    // do.
    const size_t steps = cards.GetThrowline().size();
    for (size_t step = 0; step < steps; ++step) {
        // Asked again at every step, because each laid card changes both the hand and the cover
        // the next one has to fit.
        std::vector<Card> candidates = CoverCards(player);
        chosen.clear();
        if (candidates.empty()) continue;
        chosen.push_back(candidates.front());
        cards.SetThrowCardsByTurnType(player, chosen);
    }
}

// --- combinations -----------------------------------------------------------------------------

const Cards* Logic::isTorva(const Cards& cards) {
    const int trump = TrumpSuit();
    const auto& list = cards.cardslist;
    if (static_cast<long long>(list.size()) != State().gameSettings.maxcardsinhand) return nullptr;
    const bool allTrumps =
        std::all_of(list.begin(), list.end(), [&](const Card& c) { return c.suit == trump; });
    return allTrumps ? &cards : nullptr;
}

// The trump of the wanted face is required and comes first in the result; other suits then fill up
// to `needcards`. For a need of 3, the trump ace with two more aces passes, while three aces
// without the trump one fail.
std::optional<Cards> Logic::isMoskva(const Cards& cards, int rankcard, int needcards) {
    const int trump = TrumpSuit();
    const auto& list = cards.cardslist;
    const auto trumpCard = std::find_if(list.begin(), list.end(), [&](const Card& c) {
        return c.FaceValue() == rankcard && c.suit == trump;
    });
    if (trumpCard == list.end()) return std::nullopt;
    Cards found;
    found.cardslist.push_back(*trumpCard);
    if (static_cast<int>(found.cardslist.size()) >= needcards) return found;
    for (const Card& card : list) {
        if (card.FaceValue() != rankcard || card.suit == trump) continue;
        found.cardslist.push_back(card);
        if (static_cast<int>(found.cardslist.size()) >= needcards) return found;
    }
    return std::nullopt;
}

const Cards* Logic::isFourforehead(const Cards& cards) {
    const int trump = TrumpSuit();
    const auto& list = cards.cardslist;
    if (static_cast<long long>(list.size()) != State().gameSettings.maxcardsinhand) return nullptr;
    long long points = 0;
    for (const Card& card : list) {
        // Trumps add nothing to the sum. Four plain cards priced 10 reach 40 and pass; if one of
        // them is a trump the sum is 30 and the hand fails.
        if (card.suit != trump) points += card.price;
    }
    return points >= kForeheadPoints ? &cards : nullptr;
}

const Cards* Logic::isMolodka(const Cards& cards) {
    const auto& list = cards.cardslist;
    // The emptiness test must come first, since the suit is taken from the front card.
    if (list.empty() ||
        static_cast<long long>(list.size()) != State().gameSettings.maxcardsinhand) {
        return nullptr;
    }
    const int suit = list.front().suit;
    const bool oneSuit =
        std::all_of(list.begin(), list.end(), [&](const Card& c) { return c.suit == suit; });
    return oneSuit ? &cards : nullptr;
}

// Writes a log line for each find. The result points into the state's player list, so it must not
// outlive that list.
std::optional<ComboPlayerCards> Logic::Found(Player& player, GameHistoryEnyEvent comboname,
                                             std::vector<Card> cards) {
    coreController.log().Write(std::to_string(player.dataplayer.playerindex) +
                               ComboLogName(comboname));
    return ComboPlayerCards{comboname, &player, std::move(cards)};
}

std::optional<ComboPlayerCards> Logic::PlayerWithCombo() {
    GameState& state = State();
    // With hands of one card, every hand would be of a single suit and the tests would mean
    // nothing.
    if (state.gameSettings.maxcardsinhand < 2) return std::nullopt;
    auto& list = state.players.playerslist;
    // Every player whose hand passes `test`, each with a copy of the whole hand.
    auto collect = [&](auto test) {
        std::vector<ComboPlayerCards> holders;
        for (size_t seat = 0; seat < list.size(); ++seat) {
            const Cards* hand = state.cardsonfield.Hand(static_cast<long long>(seat));
            if (hand != nullptr && (this->*test)(*hand) != nullptr) {
                holders.push_back(
                    ComboPlayerCards{GameHistoryEnyEvent::none, &list[seat], hand->cardslist});
            }
        }
        return holders;
    };
    // The first player whose hand holds the trump card of `face` and further cards of that face.
    auto firstMoskva = [&](int face, int need,
                           GameHistoryEnyEvent comboname) -> std::optional<ComboPlayerCards> {
        for (size_t seat = 0; seat < list.size(); ++seat) {
            const Cards* hand = state.cardsonfield.Hand(static_cast<long long>(seat));
            if (hand == nullptr) continue;
            if (auto found = isMoskva(*hand, face, need)) {
                return Found(list[seat], comboname, std::move(found->cardslist));
            }
        }
        return std::nullopt;
    };
    // Settles several holders of one combination by comparing their cards. The result is used
    // unchecked, so callers pass a list that is not empty.
    auto best = [&](std::vector<ComboPlayerCards> holders, GameHistoryEnyEvent comboname) {
        auto chosen = coreController.cardsController.CompareCardsPlayers(holders);
        return Found(*chosen->player, comboname, std::move(chosen->combocardslist));
    };

    // Must precede the isMolodka test: a hand full of trumps is also a hand of one suit and would
    // be reported under the other name.
    if (auto holders = collect(&Logic::isTorva); !holders.empty()) {
        return best(std::move(holders), GameHistoryEnyEvent::torva);
    }
    const int hand = state.gameSettings.maxcardsinhand;
    const GameVariant* variant = VariantOf(state.gameSettings);
    // Settings that match no variant know none of the optional combinations, so both tests below
    // are skipped.
    auto knows = [&](GameHistoryEnyEvent combo) {
        return variant != nullptr && variant->KnowsCombo(combo);
    };
    if (knows(GameHistoryEnyEvent::fourends)) {
        // The need is four whatever the hand size, unlike the later tests that ask for `hand`
        // cards. Four aces in a hand of four would pass both, and this one wins by coming first.
        if (auto found = firstMoskva(kAceFace, 4, GameHistoryEnyEvent::fourends)) return found;
        if (auto found = firstMoskva(kTenFace, 4, GameHistoryEnyEvent::fourends)) return found;
    }
    if (knows(GameHistoryEnyEvent::fourforehead)) {
        if (auto holders = collect(&Logic::isFourforehead); !holders.empty()) {
            return best(std::move(holders), GameHistoryEnyEvent::fourforehead);
        }
    }
    if (auto found = firstMoskva(kAceFace, hand, GameHistoryEnyEvent::moskva)) return found;
    if (auto found = firstMoskva(kSixFace, hand, GameHistoryEnyEvent::smallmoskva)) return found;
    if (auto holders = collect(&Logic::isMolodka); !holders.empty()) {
        return best(std::move(holders), GameHistoryEnyEvent::molodka);
    }
    return std::nullopt;
}

}  // namespace torva
