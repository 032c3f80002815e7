// Rows of the scores table (a player's standing in each variant), the best-players table over it,
// and the finished games whose score a player has not had counted yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/storage/StateText.h"

namespace torva::server {

class DbSession;

// A player's standing in one variant.
struct ScoreRow {
    int variant = 0;
    long long exp = 0;
    long long win = 0;
    long long lose = 0;
    std::optional<double> elo;  // none when the stored value does not read; each reader falls back
    double rating = 0;
    std::string date;
};

// One line of the best-players table: the player and its standing in the table's variant.
struct BestRow {
    long long netindex = 0;
    std::string name;
    long long activation = 0;
    ScoreRow score;
};

// A finished game a player sat in: its seat there and the game's last stored state.
struct UncountedGameRow {
    long long gameId = 0;
    long long seat = 0;
    StateText state;
};

class ScoreRows {
public:
    // The player's standing in every variant it has one in, by variant.
    static std::vector<ScoreRow> OfPlayer(DbSession& db, long long netindex);
    // The player's standing in one variant; none when it has none or the database fails.
    static std::optional<ScoreRow> Of(DbSession& db, long long netindex, int variant);
    // The best players of a variant, best first (rating, then experience, then net index).
    static std::vector<BestRow> Best(DbSession& db, int variant, int limit);

    // The games of the variant at `status` that the player sat in and has not had counted, newest
    // first, `limit` at most (rows that do not read are left out).
    static std::vector<UncountedGameRow> Uncounted(DbSession& db, long long netindex, int variant,
                                                   int status, long long limit);
};

}  // namespace torva::server
