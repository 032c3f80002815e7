// Reading the scores table.
#include "server/storage/ScoreRows.h"

#include "server/storage/Database.h"

namespace torva::server {

namespace {

// The columns variant, exp, win, lose, elo, rating and date of a result, from column `first` on.
ScoreRow ScoreAt(const SqlResult& result, std::size_t row, std::size_t first) {
    ScoreRow score;
    // Positions count from `first`: with `first` 3, as in Best, variant is column 3 and date
    // column 9. A select list that feeds this must keep the seven columns in this order, because
    // nothing is looked up by name.
    score.variant = static_cast<int>(result.Int(row, first).value_or(0));
    score.exp = result.Int(row, first + 1).value_or(0);
    score.win = result.Int(row, first + 2).value_or(0);
    score.lose = result.Int(row, first + 3).value_or(0);
    // Passed on without a fallback, unlike its neighbours, so a reader can tell an unreadable elo
    // from a real 0.
    score.elo = result.Real(row, first + 4);
    score.rating = result.Real(row, first + 5).value_or(0);
    score.date = result.Text(row, first + 6).value_or("");
    return score;
}

}  // namespace

std::vector<ScoreRow> ScoreRows::OfPlayer(DbSession& db, long long netindex) {
    const SqlResult found = db.Exec(
        "SELECT variant, exp, win, lose, elo, rating, date FROM scores WHERE netindex = $1 ORDER "
        "BY variant",
        {netindex});
    std::vector<ScoreRow> scores;
    // Only the rows are looked at, not `ok`, so a result without rows gives an empty list whatever
    // the reason.
    for (std::size_t row = 0; row < found.rows.size(); ++row) {
        scores.push_back(ScoreAt(found, row, 0));
    }
    return scores;
}

std::optional<ScoreRow> ScoreRows::Of(DbSession& db, long long netindex, int variant) {
    const SqlResult found = db.Exec(
        "SELECT variant, exp, win, lose, elo, rating, date FROM scores WHERE netindex = $1 AND "
        "variant = $2",
        {netindex, static_cast<long long>(variant)});
    // Row 0 may only be read once a row is known to be there. It is also the whole answer, since
    // (netindex, variant) is the table's primary key.
    if (!found.ok || found.Empty()) return std::nullopt;
    return ScoreAt(found, 0, 0);
}

std::vector<BestRow> ScoreRows::Best(DbSession& db, int variant, int limit) {
    // The inner join leaves out scores whose player row no longer exists. Ending the order with
    // netindex makes it total, so LIMIT cuts at the same place each time: at equal rating and exp,
    // player 7 comes before player 9.
    const SqlResult found = db.Exec(
        "SELECT s.netindex, p.name, p.activation, s.variant, s.exp, s.win, s.lose, s.elo, "
        "s.rating, s.date "
        "FROM scores s JOIN players p ON p.netindex = s.netindex WHERE s.variant = $1 "
        "ORDER BY s.rating DESC, s.exp DESC, s.netindex ASC LIMIT $2",
        {static_cast<long long>(variant), static_cast<long long>(limit)});
    std::vector<BestRow> best;
    for (std::size_t row = 0; row < found.rows.size(); ++row) {
        BestRow& entry = best.emplace_back();
        entry.netindex = found.Int(row, 0).value_or(0);
        entry.name = found.Text(row, 1).value_or("");
        entry.activation = found.Int(row, 2).value_or(0);
        entry.score = ScoreAt(found, row, 3);
    }
    return best;
}

std::vector<UncountedGameRow> ScoreRows::Uncounted(DbSession& db, long long netindex, int variant,
                                                   int status, long long limit) {
    // $1 serves twice, for the seat and for the scores_sent lookup, so a game counted for another
    // player at the same table is still returned for this one.
    const SqlResult found = db.Exec(
        "SELECT g.id, s.seat, g.state, g.state_at_id, g.state_at_seconds, g.state_at_message "
        "FROM games g JOIN seats s ON s.game_id = g.id "
        "WHERE s.netindex = $1 AND g.variant = $2 AND g.status = $3 AND NOT EXISTS "
        "(SELECT 1 FROM scores_sent x WHERE x.game_id = g.id AND x.netindex = $1) "
        "ORDER BY g.id DESC LIMIT $4",
        {netindex, static_cast<long long>(variant), static_cast<long long>(status), limit});
    std::vector<UncountedGameRow> games;
    for (std::size_t row = 0; row < found.rows.size(); ++row) {
        // A missing offset is passed as -1 rather than 0, because 0 is the columns' default and so
        // a value a row can really hold.
        auto state =
            StateText::FromParts(found.Text(row, 2).value_or(""), found.Int(row, 3).value_or(-1),
                                 found.Int(row, 4).value_or(-1), found.Int(row, 5).value_or(-1));
        const auto id = found.Int(row, 0);
        const auto seat = found.Int(row, 1);
        // The skip comes after LIMIT has been applied: with a limit of 10 and two unreadable rows,
        // 8 games come back even if older ones are waiting. A short list therefore does not prove
        // that there are no more.
        if (!state || !id || !seat) continue;
        games.push_back(UncountedGameRow{*id, *seat, std::move(*state)});
    }
    return games;
}

}  // namespace torva::server
