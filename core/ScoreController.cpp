// Scoring, the end of a deal and of the game, results, experience and the local best players.
#include "core/ScoreController.h"

#include <algorithm>
#include <limits>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

namespace torva {

namespace {

// Adds without overflowing: a damaged record may hold any score.
void AddClamped(int& target, long long delta) {
    // The sum is formed in long long because an int addition would overflow before the clamp could
    // act: 2147483647 plus 1 gives 2147483648 here and is stored as 2147483647.
    const long long sum = static_cast<long long>(target) + delta;
    target = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
}

// Gives -1, 0 or 1 by comparing rather than subtracting, so far-apart values cannot overflow.
// Swapping the arguments turns the order round, which the descending sorts below rely on.
int Order(long long first, long long second) {
    return first < second ? -1 : (second < first ? 1 : 0);
}

// A player's score as the result orders see it.
long long RankedScore(const Player& player, long long outgameScore) {
    return player.IsOutGame() ? outgameScore : player.datagamescore.score;
}

// Turns the card points of a finished deal into penalty points, fewer for a better deal: 0 costs
// 6, 30 costs 4, 31 costs 2, and 60 or more costs nothing.
int PenaltyFor(int subscore) {
    if (subscore == 0) return 6;
    if (subscore >= 1 && subscore <= 30) return 4;
    if (subscore >= 31 && subscore <= 59) return 2;
    return 0;
}

}  // namespace

GameState& ScoreController::State() {
    return coreController.gameState;
}

std::string ScoreController::LocalScoreKey(int variant) {
    return "localscore_" + std::to_string(variant);
}

// Sums the prices of the whole trick pile of the player who holds the trick, rather than adding
// the latest trick to the old subscore. Running it twice on the same pile therefore gives the same
// result. Nothing changes when there is no holder or no pile.
void ScoreController::CalculateScorePlayerTrick() {
    Player* holder = coreController.playersController.GetCurrentlyPlayerTrick();
    if (holder == nullptr) return;
    const Cards* pile = State().cardsonfield.Trick(holder->dataplayer.playerindex);
    if (pile == nullptr) return;
    long long points = 0;
    for (const Card& card : pile->cardslist) points += card.price;
    // Zeroing first makes the clamped addition act as a clamped assignment.
    holder->datagamescore.subscore = 0;
    AddClamped(holder->datagamescore.subscore, points);
}

void ScoreController::DropSubscorePlayers() {
    for (Player& player : State().players.playerslist) player.datagamescore.subscore = 0;
}

// Ends the deal, and possibly the game, by the rules of the current variant. Settings that match
// no known variant leave scores and stage untouched.
void ScoreController::CheckConditionScorePlayers() {
    const GameVariant* variant = VariantOf(State().gameSettings);
    if (variant == nullptr) return;
    switch (variant->id) {
        case GameName::Torva:
            CheckTorva();
            break;
        case GameName::Krevel:
            CheckKrevel();
            break;
    }
}

// Acts only once the cards have run out. Each player still in the game then takes a penalty for
// the deal, and the game finishes as soon as one total reaches the limit. With a limit of 20, a
// player at 16 who ends the deal with 12 points takes 4, reaches 20 and finishes the game.
void ScoreController::CheckKrevel() {
    if (!coreController.cardsController.CheckEndCardsOnField()) return;
    GameState& state = State();
    for (Player& player : state.players.playerslist) {
        if (player.IsOutGame()) continue;
        AddClamped(player.datagamescore.score, PenaltyFor(player.datagamescore.subscore));
        if (player.datagamescore.score >= state.gameSettings.MaxPenalytScore()) {
            state.gameTurn.gameFinishStatus.finishgame = 1;
        }
    }
    // Overrides the stage set by the caller, so the next step starts a new deal instead of handing
    // out more cards.
    state.gameTurn.gameturnevent = GameTurnEvent::firstturn;
    AddClamped(state.gameTurn.rubber, 1);
    state.gameTurn.gameHistory.anyevent = GameHistoryEnyEvent::point31;
    // Must follow the loop above, which reads the subscores to work out the penalties.
    DropSubscorePlayers();
}

// The deal ends as soon as a player's subscore reaches the settings' maxscore, even with cards
// left. The search runs in seat order, so the earliest seat wins if several have reached it.
void ScoreController::CheckTorva() {
    GameState& state = State();
    GameTurn& turn = state.gameTurn;
    auto& list = state.players.playerslist;
    const auto winner = std::find_if(list.begin(), list.end(), [&](const Player& player) {
        return player.datagamescore.subscore >= state.gameSettings.maxscore;
    });
    if (winner != list.end()) {
        if (!winner->IsOutGame()) {
            turn.gameturnevent = GameTurnEvent::firstturn;
            turn.gameHistory.anyevent = GameHistoryEnyEvent::point31;
            // The distance from the start of the list is the winner's seat index.
            turn.gameHistory.playerindex = static_cast<int>(winner - list.begin());
            AddClamped(winner->datagamescore.score, 1);
            // The date settles the order of equal scores when the results are sorted.
            winner->datagamescore.date = coreController.clock().NowText();
        }
        // The last rubber is played out before the game finishes: with a maximum of 3, wins in
        // rubbers 1 and 2 move the counter on, and the win in rubber 3 sets finishgame.
        if (turn.rubber < state.gameSettings.MaxRubber()) {
            ++turn.rubber;
        } else {
            turn.gameFinishStatus.finishgame = 1;
        }
        DropSubscorePlayers();
        coreController.log().Write(winner->dataplayer.playername + " " +
                                   std::to_string(winner->datagamescore.subscore));
        return;
    }
    // The cards have run out and nobody has reached maxscore. The deal is closed without a point,
    // and since the rubber counter stays as it is, the new deal replays the same rubber.
    if (coreController.cardsController.CheckEndCardsOnField() &&
        turn.gameHistory.anyevent != GameHistoryEnyEvent::point31) {
        coreController.log().Write("ни у кого нет счёта");
        DropSubscorePlayers();
        turn.gameHistory.anyevent = GameHistoryEnyEvent::noscore;
        turn.gameturnevent = GameTurnEvent::firstturn;
    }
}

// The search starts from 0, so an empty list, or one with only negative scores, gives 0. Players
// out of the game are counted too.
int ScoreController::GetMaxPenaltyPlayers() {
    int highest = 0;
    for (const Player& player : State().players.playerslist) {
        highest = std::max(highest, player.datagamescore.score);
    }
    return highest;
}

// Highest score first: the arguments are passed in reverse, so 5 against 3 becomes Order(3, 5),
// which is -1 and puts a ahead. A player out of the game ranks as -1, behind every score from 0
// up.
int ScoreController::SortBestScores(const Player& a, const Player& b) {
    const int byScore = Order(RankedScore(b, -1), RankedScore(a, -1));
    if (byScore != 0) return byScore;
    return datetime::Compare(a.datagamescore.date, b.datagamescore.date);
}

// Lowest score first. A player out of the game ranks as 100 whatever the real score, so 12 against
// such a player gives Order(12, 100), which is -1.
int ScoreController::SortDownBestScores(const Player& a, const Player& b) {
    const int byScore = Order(RankedScore(a, 100), RankedScore(b, 100));
    if (byScore != 0) return byScore;
    return datetime::Compare(a.datagamescore.date, b.datagamescore.date);
}

int ScoreController::SortBestExp(const Player& a, const Player& b) {
    // A damaged entry without a standing goes last.
    const auto& first = a.datatopscore.datalist;
    const auto& second = b.datatopscore.datalist;
    // Calling front() on an empty list is undefined, so this test comes first. If only a is empty,
    // Order(1, 0) gives 1 and a goes behind; two empty lists count as equal.
    if (first.empty() || second.empty()) return Order(first.empty(), second.empty());
    const int byExp = Order(second.front().exp, first.front().exp);
    if (byExp != 0) return byExp;
    return datetime::Compare(first.front().date, second.front().date);
}

// Sorts pointers, so the seats themselves keep their places and callers can write results through
// them. The pointers hold only while the player list is not resized. The stable sort leaves
// complete ties in seat order.
std::vector<Player*> ScoreController::PreResultatPlayerScore() {
    std::vector<Player*> order;
    for (Player& player : State().players.playerslist) order.push_back(&player);
    const GameVariant* variant = VariantOf(State().gameSettings);
    if (variant == nullptr) return order;  // seat order
    if (variant->resultOrder == ResultOrder::HighestWins) {
        std::stable_sort(order.begin(), order.end(), [](const Player* a, const Player* b) {
            return SortBestScores(*a, *b) < 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [](const Player* a, const Player* b) {
            return SortDownBestScores(*a, *b) < 0;
        });
    }
    return order;
}

// Sets each remaining player's result and then books the gain as experience. It relies on the
// sorted order: the first player still in the game has the best score, and anyone sharing it is
// met before the losers.
void ScoreController::CalculateScores() {
    const std::vector<Player*> order = PreResultatPlayerScore();
    long long total = 0;
    // Players out of the game are included, so their points also feed the gains where the lowest
    // score wins.
    for (const Player* player : order) total += player->datagamescore.score;

    Player* first = nullptr;
    for (Player* player : order) {
        if (player->IsOutGame()) continue;
        if (first == nullptr) {
            first = player;
            first->datagamescore.resultat = ScoreResultat::win;
        } else if (player->datagamescore.score == first->datagamescore.score) {
            player->datagamescore.resultat = ScoreResultat::draw;
            // The leader was marked as winner provisionally; a shared best score takes that back
            // for both, and then no win is counted.
            first->datagamescore.resultat = ScoreResultat::draw;
        } else {
            player->datagamescore.resultat = ScoreResultat::lose;
        }
    }

    // Where the lowest score wins, a player gains the points of all the others.
    const GameVariant* variant = VariantOf(State().gameSettings);
    const bool lowWins = variant != nullptr && variant->resultOrder == ResultOrder::LowestWins;
    for (Player* player : order) {
        if (player->IsOutGame()) continue;
        const long long score = player->datagamescore.score;
        // With scores 3, 5 and 8 the total is 16, so where the lowest wins the gains are 13, 11
        // and 8. Otherwise each player gains their own score.
        const long long gain = lowWins ? total - score : score;
        Data& entry = FindNetScoreOnField(*player);
        if (player->datagamescore.resultat == ScoreResultat::win) {
            // A best score that brings no gain, such as 0 where the highest wins, ends as endgame
            // and adds no win.
            if (gain <= 0) {
                player->datagamescore.resultat = ScoreResultat::endgame;
            } else {
                AddClamped(entry.win, 1);
            }
        }
        entry.date = player->datagamescore.date;
        entry.field = ToInt(State().gameSettings.indexgamename);
        AddClamped(entry.exp, gain);
    }
}

// Returns the player's entry for the configured variant, appending one dated now if none exists.
// The reference points into datalist, so a later append to that list can invalidate it.
Data& ScoreController::FindNetScoreOnField(Player& player) {
    const int variant = ToInt(coreController.configSystem.indexgamename);
    for (Data& entry : player.datatopscore.datalist) {
        if (entry.field == variant) return entry;
    }
    Data& entry = player.datatopscore.datalist.emplace_back();
    entry.date = coreController.clock().NowText();
    entry.field = variant;
    return entry;
}

void ScoreController::CurrentScoreToLocalplayer(const Player& currentplayer) {
    // A copy serves: the score is sent right after, and nothing changes the seat's record between.
    coreController.localplayer.datatopscore = currentplayer.datatopscore;
    coreController.localplayer.datagamescore = currentplayer.datagamescore;
}

BestPlayers ScoreController::GetLocalBestPlayers() {
    const std::string text = coreController.preferences().GetString(
        LocalScoreKey(ToInt(coreController.configSystem.indexgamename)));
    // Text that does not read as a table gives an empty one, so a first result can be added
    // without special handling.
    return json::Read<BestPlayers>(text).value_or(BestPlayers{});
}

// Name and type must both match, so a robot and a person with the same name have separate rows.
// The pointer is good only until the table grows; nullptr means no such row.
Player* ScoreController::GetPlayerByNameFromTopList(const Player& player,
                                                    BestPlayers& bestPlayers) {
    for (Player& entry : bestPlayers.players) {
        if (entry.dataplayer.playername == player.dataplayer.playername &&
            entry.dataplayer.playertype == player.dataplayer.playertype) {
            return &entry;
        }
    }
    return nullptr;
}

// Merges the players' standings into the stored table, trims it to the limit, sorts it and writes
// it back. A known player's standing is replaced, not added to, because it already carries the
// running experience.
void ScoreController::UpdateLocalListBestPlayers(const std::vector<Player>& players) {
    BestPlayers table = GetLocalBestPlayers();
    // Taken before anything is appended: it marks where the stored rows end and the new ones
    // begin.
    const long long stored = static_cast<long long>(table.players.size());
    for (const Player& player : players) {
        const auto& standing = player.datatopscore.datalist;
        // Players without a standing, or with less than 1 experience, do not enter the table.
        if (standing.empty() || standing.front().exp < 1) continue;
        if (!coreController.configSystem.robotistopscore &&
            player.dataplayer.playertype == PlayerType::CPU) {
            continue;
        }
        if (Player* entry = GetPlayerByNameFromTopList(player, table)) {
            entry->datatopscore = player.datatopscore;
            entry->dataplayer.playername = player.dataplayer.playername;
            entry->dataplayer.playertype = player.dataplayer.playertype;
        } else {
            Player& added = table.players.emplace_back();
            added.dataplayer.playername = player.dataplayer.playername;
            added.dataplayer.playertype = player.dataplayer.playertype;
            added.datatopscore = player.datatopscore;
        }
    }
    // Room for the new entries is made from the weakest of the stored ones, just before them.
    const long long count = static_cast<long long>(table.players.size());
    if (count > kBestPlayersLimit) {
        const long long excess = count - kBestPlayersLimit;
        // The table is stored best first, so its weakest rows lie just before the new ones. With
        // 100 stored and 3 added, the excess is 3 and rows 97 to 99 go. The lower bound of 0
        // covers the case where more must go than were stored.
        const long long from = std::max(0LL, stored - excess);
        table.players.erase(table.players.begin() + from, table.players.begin() + from + excess);
    }
    // Sorting has to wait until after the trimming, which needs the new rows still at the end. The
    // saved order is what the next trimming depends on.
    std::stable_sort(table.players.begin(), table.players.end(),
                     [](const Player& a, const Player& b) { return SortBestExp(a, b) < 0; });
    PreferenceStore& store = coreController.preferences();
    store.SetString(LocalScoreKey(ToInt(coreController.configSystem.indexgamename)),
                    json::Write(table));
    store.Flush();
}

}  // namespace torva
