// Counting a finished online game into a player's standing, and the table of best players.
#pragma once

#include <optional>
#include <string>

#include "core/ScoreController.h"
#include "server/services/HttpMessage.h"
#include "server/services/StandingRules.h"

namespace torva::server {

class Router;
class DbSession;
struct Request;
struct ServerContext;

class ScoreService {
public:
    explicit ScoreService(ServerContext& context) : ctx_(context) {}

    // Adds "datasendscore.php" and "datagettopscores.php".
    void Register(Router& router);

    // The best players of a variant, best first (rating, then experience, then net index), at most
    // 100; an empty table for a variant that does not exist.
    static BestPlayers TopScores(DbSession& db, int variant);
    static constexpr int kTopLimit = 100;

private:
    // The game a score is counted from: the player's seat in it and its last stored state.
    struct FinishedGame {
        long long id = 0;
        int seat = 0;
        GameState state;
    };

    // Whether the request names the score table this server serves (the scorename setting).
    bool Serves(const Request& request) const;
    HttpReply SendScore(const Request& request) const;
    HttpReply GetTopScores(const Request& request) const;
    // The most recent finished game of the variant that the player sat in and has not had counted.
    std::optional<FinishedGame> FindUncountedGame(long long netindex, int variant) const;
    double OthersMeanElo(long long gameId, long long netindex, int variant) const;
    // Marks the game counted for the player and adds the result, in one transaction; false when
    // it was counted already (by this or another process) or the database failed.
    bool Count(long long netindex, int variant, long long gameId, ScoreResultat resultat, int exp,
               int win, double othersMeanElo) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
