// Score requests. A score is counted from the server's own record of a finished game: the numbers a
// client sends are never taken, only the variant it names.
//
// Standing rules (StandingRules): experience and wins as the game's scoring gives them; a lost
// game, or a game left before its end, counts one lose; Elo starts at 1000 and moves with K = 32
// against the mean Elo of the other seats of that game (a seat without a standing counts 1000; a
// draw is worth half a win); the rating is 100 * win / (win + lose + 10).
#include "server/services/ScoreService.h"

#include <array>
#include <charconv>
#include <chrono>

#include "core/GameVariant.h"
#include "core/NetRecords.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "server/services/GameResultScorer.h"
#include "server/services/Identity.h"
#include "server/services/ReplyCodes.h"
#include "server/services/Router.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/PlayerRows.h"
#include "server/storage/ScoreRows.h"

namespace torva::server {

namespace {

// The variants a score table exists for, and the title of each table.
std::optional<std::string> VariantTitle(int variant) {
    const std::optional<GameName> name = GameNameOf(variant);
    if (!name) return std::nullopt;
    return std::string(VariantOf(*name).title);
}

// A whole number in decimal digits of a known variant; none otherwise.
std::optional<int> ParseVariant(std::string_view text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
    const int variant = text[0] - '0';
    if (!VariantTitle(variant)) return std::nullopt;
    return variant;
}

// A real number as text that reads back to the same value, whatever the locale.
std::string RealText(double value) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), written.ptr);
}

// Finished games a player has not had counted are looked at newest first, a few at most.
constexpr long long kCandidateLimit = 8;

Player TopEntry(const BestRow& row, int variant) {
    Player player;
    player.dataplayer.playertype = PlayerType::Online;
    player.netdatalogin.netindex = std::to_string(row.netindex);
    player.dataplayer.playername = row.name;
    player.netparameters.activation = static_cast<int>(row.activation);
    Data& data = player.datatopscore.datalist.emplace_back();
    data.field = variant;
    data.exp = static_cast<int>(row.score.exp);
    data.win = static_cast<int>(row.score.win);
    data.lose = static_cast<int>(row.score.lose);
    data.elo = static_cast<float>(row.score.elo.value_or(StandingRules::kStartElo));
    data.rating = static_cast<float>(row.score.rating);
    data.date = row.score.date;
    return player;
}

}  // namespace

void ScoreService::Register(Router& router) {
    const std::string dir(kLoginDirectory);
    router.Form(dir + "/datasendscore.php",
                [this](const Request& request) { return SendScore(request); });
    router.Form(dir + "/datagettopscores.php",
                [this](const Request& request) { return GetTopScores(request); });
}

bool ScoreService::Serves(const Request& request) const {
    return request.form.Text("scorename") == ctx_.config.scoreName;
}

HttpReply ScoreService::SendScore(const Request& request) const {
    const auto player =
        ctx_.identity.ProveGameToken(request.form.Text("netindex"), request.form.Text("gametoken"));
    if (!player) return CodeReply(codes::kNotAllowed);
    if (!Serves(request)) return CodeReply(codes::kRefused);
    const auto sent = ReadUntrusted<Data>(request.form.Text("data"));
    if (!sent || !VariantTitle(sent->field)) return CodeReply(codes::kRefused);
    const SqlResult account =
        ctx_.db.Exec("SELECT activation FROM players WHERE netindex = $1", {*player});
    const bool activated =
        account.Int(0, 0).value_or(account_activation::kGuest) == account_activation::kActivated;
    if (!account.ok || !activated) return CodeReply(codes::kRefused);

    const int variant = sent->field;
    const auto game = FindUncountedGame(*player, variant);
    if (!game) return CodeReply(codes::kRefused);
    const std::vector<SeatResult> results = GameResultScorer::Score(game->state, variant);
    const SeatResult* result = ElementAt(results, game->seat);
    if (result == nullptr) return CodeReply(codes::kRefused);
    const double others = OthersMeanElo(game->id, *player, variant);
    if (!Count(*player, variant, game->id, result->resultat, result->exp, result->win, others)) {
        return CodeReply(codes::kRefused);
    }
    ctx_.log.Write("score counted for " + std::to_string(*player) + " from game " +
                   std::to_string(game->id));
    DataConnect reply;
    reply.error = "0";
    return RecordReply(reply, "0");
}

std::optional<ScoreService::FinishedGame> ScoreService::FindUncountedGame(long long netindex,
                                                                          int variant) const {
    for (const UncountedGameRow& row : ScoreRows::Uncounted(
             ctx_.db, netindex, variant, game_status::kFinished, kCandidateLimit)) {
        std::optional<GameState> state = row.state.Read();
        if (!state || state->gameTurn.gameFinishStatus.finishgame == 0) continue;
        if (row.seat < 0 || row.seat >= state->players.Count()) continue;
        return FinishedGame{row.gameId, static_cast<int>(row.seat), std::move(*state)};
    }
    return std::nullopt;
}

double ScoreService::OthersMeanElo(long long gameId, long long netindex, int variant) const {
    const SqlResult rows = ctx_.db.Exec(
        "SELECT sc.elo FROM seats s LEFT JOIN scores sc ON sc.netindex = s.netindex AND sc.variant "
        "= $3 "
        "WHERE s.game_id = $1 AND s.netindex IS NOT NULL AND s.netindex <> $2",
        {gameId, netindex, static_cast<long long>(variant)});
    if (!rows.ok || rows.Empty()) return StandingRules::kStartElo;
    double sum = 0;
    for (std::size_t row = 0; row < rows.rows.size(); ++row) {
        sum += rows.Real(row, 0).value_or(StandingRules::kStartElo);
    }
    return sum / static_cast<double>(rows.rows.size());
}

bool ScoreService::Count(long long netindex, int variant, long long gameId, ScoreResultat resultat,
                         int exp, int win, double othersMeanElo) const {
    const auto variantParam = static_cast<long long>(variant);
    const std::string date = datetime::Format(
        std::chrono::system_clock::time_point(std::chrono::seconds(ctx_.clock.Now())));
    return ctx_.db.Transaction([&](DbSession& db) {
        // The mark comes first: of two processes counting the same game, only one inserts it.
        const SqlResult marked = db.Exec(
            "INSERT INTO scores_sent (game_id, netindex) VALUES ($1, $2) ON CONFLICT DO NOTHING",
            {gameId, netindex});
        if (!marked.ok || marked.affected != 1) return false;
        const SqlResult created =
            db.Exec("INSERT INTO scores (netindex, variant) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                    {netindex, variantParam});
        // Taking the row's write lock before reading it: a count of another game of the same player
        // waits here (or the transaction is run again), so no update is lost.
        const SqlResult locked =
            db.Exec("UPDATE scores SET exp = exp WHERE netindex = $1 AND variant = $2",
                    {netindex, variantParam});
        const auto score = ScoreRows::Of(db, netindex, variant);
        if (!created.ok || !locked.ok || !score) return false;
        Standing before;
        before.exp = score->exp;
        before.win = score->win;
        before.lose = score->lose;
        before.elo = score->elo.value_or(StandingRules::kStartElo);
        const Standing after = StandingRules::After(before, resultat, exp, win, othersMeanElo);
        const SqlResult stored = db.Exec(
            "UPDATE scores SET exp = $3, win = $4, lose = $5, elo = CAST($6 AS DOUBLE PRECISION), "
            "rating = CAST($7 AS DOUBLE PRECISION), date = $8 "
            "WHERE netindex = $1 AND variant = $2",
            {netindex, variantParam, after.exp, after.win, after.lose, RealText(after.elo),
             RealText(after.rating), date});
        return stored.ok && stored.affected == 1;
    });
}

HttpReply ScoreService::GetTopScores(const Request& request) const {
    // Another table's name is refused rather than answered with this server's table.
    if (!Serves(request)) return CodeReply(codes::kRefused);
    const auto variant = ParseVariant(request.form.Text("field"));
    return RecordReply(TopScores(ctx_.db, variant.value_or(-1)), "0");
}

BestPlayers ScoreService::TopScores(DbSession& db, int variant) {
    BestPlayers table;
    const auto title = VariantTitle(variant);
    if (!title) return table;
    table.title = *title;
    for (const BestRow& row : ScoreRows::Best(db, variant, kTopLimit)) {
        table.players.push_back(TopEntry(row, variant));
    }
    return table;
}

}  // namespace torva::server
