// The game log replayed through the rules.
#include "tests/e2e/LogReplay.h"

#include <algorithm>

#include "core/CoreController.h"
#include "core/MoveJudge.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "core/StateValidator.h"
#include "engine/Json.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

namespace {

// Worlds tried for an automatic step: a tie of combinations is broken by a coin.
constexpr int kStageSeeds = 6;

// Card ids in ascending order, for piles whose order is of no matter to the comparison. Repeats
// stay in, so a doubled card still shows: ids 7, 3, 3 give 3, 3, 7, which differs from 3, 7.
std::vector<int> SortedIds(const Cards& pile) {
    std::vector<int> ids;
    for (const Card& card : pile.cardslist) ids.push_back(card.cardindex);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Keeps the pile's own order, so 3, 7 and 7, 3 differ here while SortedIds makes them equal.
// CardsDiffer uses it for the deck alone, where the order decides which card comes next.
std::vector<int> OrderedIds(const Cards& pile) {
    std::vector<int> ids;
    for (const Card& card : pile.cardslist) ids.push_back(card.cardindex);
    return ids;
}

// Names the first pile that differs, or returns an empty string when none does. With `flags` set,
// two piles of the same cards still differ if their flags do.
std::string PilesDiffer(const std::vector<Cards>& a, const std::vector<Cards>& b,
                        const std::string& name, bool flags) {
    // Must come first: the loop below indexes `b` by the size of `a`.
    if (a.size() != b.size()) return name + " count";
    for (size_t i = 0; i < a.size(); ++i) {
        if (SortedIds(a[i]) != SortedIds(b[i])) return name + " " + std::to_string(i);
        if (flags && a[i].flag != b[i].flag) return name + " " + std::to_string(i) + " flag";
    }
    return "";
}

std::string CardsDiffer(const CardsOnField& a, const CardsOnField& b) {
    if (OrderedIds(a.deck) != OrderedIds(b.deck)) return "deck";
    if (SortedIds(a.beatoff) != SortedIds(b.beatoff)) return "beaten-off pile";
    if (SortedIds(a.trumplist) != SortedIds(b.trumplist)) return "trump";
    if (a.throwline != b.throwline || a.coverline != b.coverline) return "throw or cover line";
    // The three calls all run before the loop starts; their order only decides which difference is
    // reported when there are several.
    for (const std::string& differ :
         {PilesDiffer(a.fieldlist, b.fieldlist, "field line", true),
          PilesDiffer(a.cardshandlist, b.cardshandlist, "hand", false),
          PilesDiffer(a.cardstricklist, b.cardstricklist, "trick pile", false)}) {
        if (!differ.empty()) return differ;
    }
    return "";
}

// The step number is deliberately no part of this: MoveGives and the stage checks compare what a
// step does, and Check tests the numbering by itself. Of the finish status only `finishgame`
// counts.
std::string TurnDiffers(const GameTurn& a, const GameTurn& b) {
    if (a.playerturnindex != b.playerturnindex) return "player of the turn";
    if (a.playertrickindex != b.playertrickindex) return "player of the trick";
    if (a.rubber != b.rubber) return "rubber";
    if (a.gameturnevent != b.gameturnevent) {
        return "stage " + std::to_string(ToInt(a.gameturnevent)) + " against " +
               std::to_string(ToInt(b.gameturnevent));
    }
    if (a.gameFinishStatus.finishgame != b.gameFinishStatus.finishgame) return "finishgame";
    if (a.turnPlayers.size() != b.turnPlayers.size()) return "turn entries";
    for (size_t i = 0; i < a.turnPlayers.size(); ++i) {
        const TurnPlayers& x = a.turnPlayers[i];
        const TurnPlayers& y = b.turnPlayers[i];
        if (x.turntype != y.turntype || x.turnevent != y.turnevent || x.isturn != y.isturn) {
            return "turn entry " + std::to_string(i);
        }
    }
    return "";
}

// Compares the results only. A changed login status is not seen here, which is why Follow looks
// for departures separately through NewlyLeft.
std::string ScoresDiffer(const Players& a, const Players& b) {
    if (a.Count() != b.Count()) return "seats";
    for (size_t i = 0; i < a.playerslist.size(); ++i) {
        const DataGameScore& x = a.playerslist[i].datagamescore;
        const DataGameScore& y = b.playerslist[i].datagamescore;
        if (x.score != y.score || x.subscore != y.subscore || x.resultat != y.resultat) {
            return "score of seat " + std::to_string(i);
        }
    }
    return "";
}

// The seats of `next` that have left since `prev`.
std::vector<size_t> NewlyLeft(const GameState& prev, const GameState& next) {
    std::vector<size_t> seats;
    for (size_t i = 0; i < next.players.playerslist.size(); ++i) {
        // A seat that `prev` has no entry for is not reported, so Follow can index the earlier
        // list with the seats returned.
        const Player* before = ElementAt(prev.players.playerslist, static_cast<long long>(i));
        if (next.players.playerslist[i].HasLeftGame() && before != nullptr &&
            !before->HasLeftGame()) {
            seats.push_back(i);
        }
    }
    return seats;
}

int SeatsStillIn(const GameState& state) {
    const auto& seats = state.players.playerslist;
    return static_cast<int>(std::count_if(seats.begin(), seats.end(),
                                          [](const Player& p) { return !p.HasLeftGame(); }));
}

// True when the deck or some hand has a card. Cards lying only on the field, in trick piles or
// beaten off do not count, and Check then skips the conservation test, as it does for a state
// before any deal.
bool HoldsCards(const GameState& state) {
    return !state.cardsonfield.deck.cardslist.empty() ||
           std::any_of(state.cardsonfield.cardshandlist.begin(),
                       state.cardsonfield.cardshandlist.end(),
                       [](const Cards& hand) { return !hand.cardslist.empty(); });
}

}  // namespace

const char* KindName(LogStepKind kind) {
    switch (kind) {
        case LogStepKind::Start:
            return "start";
        case LogStepKind::Stage:
            return "stage";
        case LogStepKind::Deal:
            return "deal";
        case LogStepKind::Move:
            return "move";
        case LogStepKind::Leave:
            return "leave";
        case LogStepKind::Unexplained:
            break;
    }
    // Reached by Unexplained and also by a value outside the enumeration, so the caller gets a
    // printable name in either case.
    return "unexplained";
}

LogReplay::LogReplay() {
    // Seeds 1 to 6, one world each. StageGives goes through them all, while the other checks use
    // only the first.
    for (int seed = 1; seed <= kStageSeeds; ++seed) {
        worlds_.push_back(std::make_unique<TestWorld>(static_cast<std::uint64_t>(seed)));
    }
}

// Defined here, where TestWorld is a complete type, as the unique pointers need in order to
// destroy their worlds.
LogReplay::~LogReplay() = default;

// Empty when the states agree, otherwise the first difference in the order cards, turn, scores,
// settings. The replayed state is passed as `expected`, so "stage 3 against 5" means the rules
// gave 3 and the log has 5. Settings are compared by their JSON text.
std::string LogReplay::Difference(const GameState& expected, const GameState& actual) {
    for (const std::string& differ :
         {CardsDiffer(expected.cardsonfield, actual.cardsonfield),
          TurnDiffers(expected.gameTurn, actual.gameTurn),
          ScoresDiffer(expected.players, actual.players),
          json::Write(expected.gameSettings) == json::Write(actual.gameSettings)
              ? std::string()
              : std::string("settings")}) {
        if (!differ.empty()) return differ;
    }
    return "";
}

// Gives one check for each logged state, in log order. A failed step does not stop the replay: the
// next one is followed from the logged state, not from the replayed one, so an error does not
// spread.
std::vector<LogStepCheck> LogReplay::Check(const std::vector<GameState>& steps) {
    std::vector<LogStepCheck> checks;
    for (size_t i = 0; i < steps.size(); ++i) {
        const GameState& next = steps[i];
        LogStepCheck check;
        if (i == 0) {
            check.kind = LogStepKind::Start;
        } else {
            check = Follow(steps[i - 1], next);
            // Steps 7 and 9 in a row get this note, since 7 + 1 is not 9. It is appended, so
            // whatever Follow found stays in front of it.
            if (next.gameTurn.gameturnindex != steps[i - 1].gameTurn.gameturnindex + 1) {
                check.problem += " (the step before is not kept)";
            }
        }
        check.step = next.gameTurn.gameturnindex;
        std::string why;
        if (HoldsCards(next) && !StateValidator::CardsConserved(
                                    next.cardsonfield, next.gameSettings.maxcardsindeck, &why)) {
            check.problem += " cards not conserved: " + why;
        }
        checks.push_back(std::move(check));
    }
    return checks;
}

// Explains `next` by trying a departure first, then the end for want of players, then an automatic
// stage, and last a move. Departures are written into a copy of the earlier state, so a step that
// holds both a departure and something else is still judged, with those seats already gone.
LogStepCheck LogReplay::Follow(const GameState& prevAsKept, const GameState& next) {
    LogStepCheck check;
    GameState prev = prevAsKept;
    const std::vector<size_t> left = NewlyLeft(prev, next);
    for (const size_t seat : left) {
        prev.players.playerslist[seat].netdatalogin.status =
            next.players.playerslist[seat].netdatalogin.status;
        // ScoresDiffer compares this field, so without the copy a plain departure would look like
        // a changed score.
        prev.players.playerslist[seat].datagamescore.resultat =
            next.players.playerslist[seat].datagamescore.resultat;
    }
    if (!left.empty()) {
        // Leaving may end the game for want of players.
        GameState ended = prev;
        ended.gameTurn.gameFinishStatus = next.gameTurn.gameFinishStatus;
        // Nothing else changed, or nothing but the finish status: the departure is the whole step.
        // Otherwise the checks below go on from `prev` with the seats marked as left.
        if (Difference(prev, next).empty() || Difference(ended, next).empty()) {
            check.kind = LogStepKind::Leave;
            return check;
        }
    }
    std::string why;
    const GameTurnEvent stage = prev.gameTurn.gameturnevent;
    // Comes before the stage and move checks because with one seat or none in, neither a stage nor
    // a move is expected, whatever the stage says.
    if (SeatsStillIn(prev) < 2) {
        check.kind = LogStepKind::Stage;
        if (!EndGives(prev, next, why)) check.problem = why;
        return check;
    }
    if (StageRules::IsAutomatic(stage)) {
        const bool deal = stage == GameTurnEvent::firstturn || stage == GameTurnEvent::preparecards;
        check.kind = deal ? LogStepKind::Deal : LogStepKind::Stage;
        const bool follows = deal ? DealGives(prev, next, why) : StageGives(prev, next, why);
        if (!follows) check.problem = why;
        return check;
    }
    // The kind and the mover are set before judging, so a refused move is still reported as a move
    // of that seat, with the reason in `problem`.
    check.kind = LogStepKind::Move;
    check.mover = prev.gameTurn.playerturnindex;
    if (!MoveGives(prev, next, check.mover, why, check.robot)) check.problem = why;
    return check;
}

// The step holds if any one seed leads to `next`. Each try starts again from `prev`; when all
// fail, `why` keeps the difference found with the last seed.
bool LogReplay::StageGives(const GameState& prev, const GameState& next, std::string& why) {
    for (const auto& world : worlds_) {
        CoreController::Scope scope(world->core());
        world->state() = prev;
        StageRules rules(world->core());
        // A combination laid at the start of a turn is its holder's move, ended with the step.
        if (rules.RunStage().combo) rules.EndMove();
        why = Difference(world->state(), next);
        if (why.empty()) return true;
    }
    why = "not the stage's step: " + why;
    return false;
}

bool LogReplay::EndGives(const GameState& prev, const GameState& next, std::string& why) {
    TestWorld& world = *worlds_.front();
    CoreController::Scope scope(world.core());
    world.state() = prev;
    world.core().playersController.CheckCountPlayersNoLeftGame();
    // Set after the count check so that it overrides whatever that call left; `next` must then
    // carry the same value.
    world.state().gameTurn.gameFinishStatus.finishgame = 2;
    why = Difference(world.state(), next);
    if (why.empty()) return true;
    why = "fewer than two seats are in, yet the game did not end: " + why;
    return false;
}

bool LogReplay::DealGives(const GameState& prev, const GameState& next, std::string& why) {
    TestWorld& world = *worlds_.front();
    CoreController::Scope scope(world.core());
    world.state() = prev;
    StageRules(world.core()).RunStage();
    const GameState& dealt = world.state();
    // The shuffle is the server's own: the cards are checked by their count and place rules.
    GameState sameCards = dealt;
    // Takes over from the log what may depend on the shuffle: the cards, both turn seats and the
    // turn entries. What Difference still tests is the rubber, the stage, the finish value, the
    // scores and the settings.
    sameCards.cardsonfield = next.cardsonfield;
    sameCards.gameTurn.playerturnindex = next.gameTurn.playerturnindex;
    sameCards.gameTurn.playertrickindex = next.gameTurn.playertrickindex;
    sameCards.gameTurn.turnPlayers = next.gameTurn.turnPlayers;
    why = Difference(sameCards, next);
    if (!why.empty()) {
        why = "not the deal's step: " + why;
        return false;
    }
    for (size_t seat = 0; seat < dealt.cardsonfield.cardshandlist.size(); ++seat) {
        const Cards* hand =
            ElementAt(next.cardsonfield.cardshandlist, static_cast<long long>(seat));
        // Two shuffles give different cards but the same number to a seat: if the replayed deal
        // gives a seat 6 cards, the logged hand must have 6 too.
        if (hand == nullptr ||
            hand->cardslist.size() != dealt.cardsonfield.cardshandlist[seat].cardslist.size()) {
            why = "hand " + std::to_string(seat) + " not dealt its count";
            return false;
        }
    }
    // While the next stage is still preparecards the deal is not finished, so the state is not yet
    // held to the rules of a playable one.
    if (next.gameTurn.gameturnevent != GameTurnEvent::preparecards &&
        !StateValidator::IsPlayable(next, &why)) {
        why = "the deal is not playable: " + why;
        return false;
    }
    return true;
}

bool LogReplay::MoveGives(const GameState& prev, const GameState& next, int mover, std::string& why,
                          bool& robot) {
    TestWorld& world = *worlds_.front();
    CoreController::Scope scope(world.core());
    // Rebuilds what the mover would have sent: the logged result as that seat sees it, with the
    // step number put back to the one the move was made on.
    GameState sent = SeatView::Of(next, mover);
    sent.gameTurn.gameturnindex = prev.gameTurn.gameturnindex;
    std::string refused;
    const std::optional<GameState> judged =
        MoveJudge(world.core()).Judge(prev, sent, mover, &refused);
    if (judged && Difference(*judged, next).empty()) return true;
    // A departed seat sends nothing: the server plays the robot's move for it.
    const Player* player = ElementAt(prev.players.playerslist, mover);
    if (player != nullptr && player->HasLeftGame()) {
        world.state() = prev;
        // The robot's move must be found and must lead to exactly the logged state. `robot` is
        // therefore true only for a step explained this way, and a departed seat's step that
        // passed the judge above leaves it untouched.
        robot = StageRules(world.core()).RobotMove() && Difference(world.state(), next).empty();
        if (robot) return true;
    }
    // Tells a legal move with another outcome from a refused one, for example "the move of seat 1
    // was judged to another state: deck".
    why = judged ? "the move of seat " + std::to_string(mover) +
                       " was judged to another state: " + Difference(*judged, next)
                 : "not a legal move of seat " + std::to_string(mover) + ": " + refused;
    return false;
}

}  // namespace torva::test
