// Card points of the tricks, the end of a deal and of the game, results and experience, and the
// local table of best players.
#pragma once

#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/FieldList.h"

namespace torva {

class CoreController;

// The local best-players table of one game variant.
struct BestPlayers {
    std::string title;
    std::vector<Player> players;

    TORVA_FIELDS(BestPlayers, title, players)
};

class ScoreController {
public:
    explicit ScoreController(CoreController& core) : coreController(core) {}

    void CalculateScorePlayerTrick();
    void DropSubscorePlayers();
    void CheckConditionScorePlayers();
    int GetMaxPenaltyPlayers();
    std::vector<Player*> PreResultatPlayerScore();
    void CalculateScores();
    Data& FindNetScoreOnField(Player& player);
    void CurrentScoreToLocalplayer(const Player& currentplayer);
    BestPlayers GetLocalBestPlayers();
    static Player* GetPlayerByNameFromTopList(const Player& player, BestPlayers& bestPlayers);
    void UpdateLocalListBestPlayers(const std::vector<Player>& players);

    // Result orders: negative when a goes first.
    static int SortBestScores(const Player& a, const Player& b);
    static int SortDownBestScores(const Player& a, const Player& b);
    static int SortBestExp(const Player& a, const Player& b);

    // The preference key of the table of the variant.
    static std::string LocalScoreKey(int variant);
    static constexpr int kBestPlayersLimit = 100;

    CoreController& coreController;

private:
    GameState& State();
    void CheckKrevel();
    void CheckTorva();
};

}  // namespace torva
