// Sending scores and reading the best players, on both back ends. Final states come from whole
// robot games played through the game itself; the server must count what the game's rules give
// for that state, never the numbers a client sends.
#include <algorithm>
#include <atomic>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/NetRecords.h"
#include "core/ScoreController.h"
#include "engine/Json.h"
#include "server/services/GameResultScorer.h"
#include "server/services/ReplyCodes.h"
#include "server/services/ScoreService.h"
#include "server/services/StandingRules.h"
#include "server/storage/PlayerRecords.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"
#include "tests/support/TestWorld.h"
#include "tools/Simulator.h"

namespace torva::server {
namespace {

const std::string kSend = "/multiv4/multilogin/datasendscore.php";
const std::string kTop = "/multiv4/multilogin/datagettopscores.php";

// The last state of one robot game of the variant, as its last step left it.
GameState PlayedFinalState(GameName variant, int players, std::uint64_t seed) {
    SimOptions options;
    options.variant = variant;
    options.players = players;
    options.seed = seed;
    Simulator simulator(options);
    std::stringstream lines;
    const SimSummary summary = simulator.Run(&lines);
    EXPECT_TRUE(summary.Ok()) << summary.firstProblem;
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        if (!line.empty()) last = line;
    }
    const auto state = json::Read<GameState>(last);
    EXPECT_TRUE(state.has_value());
    return state.value_or(GameState{});
}

struct Expected {
    int exp = 0;
    int win = 0;
    int lose = 0;
};

// What the rules give each seat of a finished game with one clear winner, worked out from the
// scores alone: Torva's best score wins and each earns its own score; Krevel's lowest penalty
// wins and each earns the penalty points of the others.
std::vector<Expected> ExpectedResults(const GameState& state, GameName variant) {
    std::vector<int> scores;
    for (const Player& player : state.players.playerslist)
        scores.push_back(player.datagamescore.score);
    const bool krevel = variant == GameName::Krevel;
    const int best = krevel ? *std::min_element(scores.begin(), scores.end())
                            : *std::max_element(scores.begin(), scores.end());
    int total = 0;
    for (const int score : scores) total += score;
    std::vector<Expected> results;
    for (const int score : scores) {
        Expected& result = results.emplace_back();
        result.exp = krevel ? total - score : score;
        result.win = score == best ? 1 : 0;
        result.lose = score == best ? 0 : 1;
    }
    return results;
}

int Winners(const GameState& state, GameName variant) {
    int count = 0;
    for (const Expected& result : ExpectedResults(state, variant)) count += result.win;
    return count;
}

// The final states are played once for the whole suite.
struct PlayedGames {
    GameState torva = PlayedFinalState(GameName::Torva, 2, 11);
    GameState krevel = PlayedFinalState(GameName::Krevel, 3, 5);
};

const PlayedGames& Games() {
    static const PlayedGames games;
    return games;
}

class ScoreServiceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        harness_ = std::make_unique<HandlerHarness>(db());
        service_ = std::make_unique<ScoreService>(harness_->ctx());
        service_->Register(harness_->router());
        for (const char* name : {"Anna", "Boris", "Vera"}) {
            accounts.push_back(AddTestPlayer(db(), name, 2, std::string(name) + "@example.org"));
        }
        guest = AddTestPlayer(db(), "Guest", 1);
    }

    // The played state stored as the game requests store a finished game, with the seats given
    // and a standing in every seat that the server must not take.
    long long StoreGame(GameState state, GameName variant, const std::vector<TestPlayer>& seated,
                        int status = 2) {
        std::vector<long long> netindexes;
        for (std::size_t seat = 0; seat < seated.size(); ++seat) {
            Player& player = state.players.playerslist.at(seat);
            player.netdatalogin.netindex = seated[seat].netindexText;
            player.dataplayer.playertype = PlayerType::Online;
            Data forged;
            forged.field = ToInt(variant);
            forged.exp = 9999;
            forged.win = 999;
            player.datatopscore.datalist = {forged};
            netindexes.push_back(seated[seat].netindex);
        }
        return AddTestGame(db(), ToInt(variant), status, json::Write(state), netindexes);
    }

    static std::string SentData(GameName variant) {
        Data sent;
        sent.field = ToInt(variant);
        sent.exp = 5000;
        sent.win = 77;
        sent.lose = 0;
        sent.elo = 3000;
        sent.rating = 99;
        return json::Write(sent);
    }

    HttpReply Send(const TestPlayer& player, const std::string& data) {
        return harness_->Post(kSend, {{"scorename", "torva"},
                                      {"netindex", player.netindexText},
                                      {"data", data},
                                      {"gametoken", player.gametoken}});
    }

    std::optional<Data> Standing(const TestPlayer& player, GameName variant) {
        const auto record = PlayerRecords::Load(db(), player.netindex);
        if (!record) return std::nullopt;
        for (const Data& data : record->datatopscore.datalist) {
            if (data.field == ToInt(variant)) return data;
        }
        return std::nullopt;
    }

    // Everything the score requests may change, as text, to compare before and after a refusal.
    std::string Snapshot() {
        std::string text;
        for (const char* sql :
             {"SELECT netindex, variant, exp, win, lose, elo, rating, date FROM scores "
              "ORDER BY netindex, variant",
              "SELECT game_id, netindex FROM scores_sent ORDER BY game_id, netindex"}) {
            const SqlResult rows = db().Exec(sql);
            EXPECT_TRUE(rows.ok) << rows.error;
            for (const SqlRow& row : rows.rows) {
                for (const auto& cell : row) text += cell.value_or("NULL") + ",";
                text += "\n";
            }
        }
        return text;
    }

    std::unique_ptr<HandlerHarness> harness_;
    std::unique_ptr<ScoreService> service_;
    std::vector<TestPlayer> accounts;
    TestPlayer guest;
};

TEST_P(ScoreServiceTest, CountsTheResultTheRulesGiveForTheStoredState) {
    struct Case {
        GameName variant;
        const GameState& state;
    };
    for (const Case& item :
         {Case{GameName::Torva, Games().torva}, Case{GameName::Krevel, Games().krevel}}) {
        const int seats = item.state.players.Count();
        ASSERT_NE(item.state.gameTurn.gameFinishStatus.finishgame, 0);
        ASSERT_EQ(Winners(item.state, item.variant), 1)
            << "the played game must have one clear winner";
        const std::vector<TestPlayer> seated(accounts.begin(), accounts.begin() + seats);
        StoreGame(item.state, item.variant, seated);
        const std::vector<Expected> expected = ExpectedResults(item.state, item.variant);
        for (int seat = 0; seat < seats; ++seat) {
            const HttpReply reply =
                Send(seated[static_cast<std::size_t>(seat)], SentData(item.variant));
            ASSERT_EQ(reply.status, 200);
            ASSERT_EQ(json::Read<DataConnect>(reply.body).value_or(DataConnect{}).error, "0")
                << reply.body;
            const auto standing = Standing(seated[static_cast<std::size_t>(seat)], item.variant);
            ASSERT_TRUE(standing.has_value());
            const Expected& want = expected[static_cast<std::size_t>(seat)];
            EXPECT_EQ(standing->exp, want.exp) << "seat " << seat;
            EXPECT_EQ(standing->win, want.win) << "seat " << seat;
            EXPECT_EQ(standing->lose, want.lose) << "seat " << seat;
            // One game from the start: the winner gains Elo, the others lose some.
            if (want.win == 1) {
                EXPECT_GT(standing->elo, StandingRules::kStartElo);
                EXPECT_NEAR(standing->rating, 100.0 / 11.0, 1e-4);
            } else {
                EXPECT_LT(standing->elo, StandingRules::kStartElo);
                EXPECT_EQ(standing->rating, 0.0f);
            }
        }
    }
}

TEST_P(ScoreServiceTest, EachGameCountsOnceNewestFirst) {
    const GameState& state = Games().torva;
    const std::vector<TestPlayer> seated = {accounts[0], accounts[1]};
    const long long older = StoreGame(state, GameName::Torva, seated);
    const long long newer = StoreGame(state, GameName::Torva, seated);
    const Expected want = ExpectedResults(state, GameName::Torva)[0];

    ASSERT_EQ(Send(accounts[0], SentData(GameName::Torva)).code, "0");
    EXPECT_EQ(db().Exec("SELECT game_id FROM scores_sent").Int(0, 0), newer);
    ASSERT_EQ(Send(accounts[0], SentData(GameName::Torva)).code, "0");
    EXPECT_EQ(db().Exec("SELECT COUNT(*) FROM scores_sent WHERE game_id = $1", {older}).Int(0, 0),
              1);

    const std::string counted = Snapshot();
    EXPECT_EQ(Send(accounts[0], SentData(GameName::Torva)).body, codes::kRefused);
    EXPECT_EQ(Snapshot(), counted);
    const auto standing = Standing(accounts[0], GameName::Torva);
    ASSERT_TRUE(standing.has_value());
    EXPECT_EQ(standing->exp, 2 * want.exp);
    EXPECT_EQ(standing->win, 2 * want.win);
    EXPECT_EQ(standing->lose, 2 * want.lose);
}

TEST_P(ScoreServiceTest, RefusalsChangeNothing) {
    const GameState& finished = Games().torva;
    GameState running = finished;
    running.gameTurn.gameFinishStatus.finishgame = 0;
    StoreGame(finished, GameName::Torva, {guest, accounts[0]});
    StoreGame(running, GameName::Torva, {accounts[1], accounts[2]}, 1);
    StoreGame(running, GameName::Torva, {accounts[1], accounts[2]}, 3);  // ended without a finish
    const std::string before = Snapshot();

    struct Case {
        const char* what;
        FormFields fields;
        const char* code;
    };
    const std::string data = SentData(GameName::Torva);
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const TestPlayer& anna = accounts[0];
    const TestPlayer& boris = accounts[1];
    const std::vector<Case> cases = {
        {"another score table",
         {{"scorename", "other"},
          {"netindex", anna.netindexText},
          {"data", data},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"guest",
         {{"scorename", "torva"},
          {"netindex", guest.netindexText},
          {"data", data},
          {"gametoken", guest.gametoken}},
         codes::kRefused},
        {"game not finished",
         {{"scorename", "torva"},
          {"netindex", boris.netindexText},
          {"data", data},
          {"gametoken", boris.gametoken}},
         codes::kRefused},
        {"no game at all",
         {{"scorename", "torva"},
          {"netindex", accounts[2].netindexText},
          {"data", SentData(GameName::Krevel)},
          {"gametoken", accounts[2].gametoken}},
         codes::kRefused},
        {"other variant",
         {{"scorename", "torva"},
          {"netindex", anna.netindexText},
          {"data", SentData(GameName::Krevel)},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"unknown variant",
         {{"scorename", "torva"},
          {"netindex", anna.netindexText},
          {"data", R"({"field":7})"},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"data not JSON",
         {{"scorename", "torva"},
          {"netindex", anna.netindexText},
          {"data", "{\"field\":"},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"data wrong type",
         {{"scorename", "torva"},
          {"netindex", anna.netindexText},
          {"data", R"({"field":"0"})"},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"data too deep",
         {{"scorename", "torva"},
          {"netindex", anna.netindexText},
          {"data", deep},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"no data",
         {{"scorename", "torva"}, {"netindex", anna.netindexText}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"no game token",
         {{"scorename", "torva"}, {"netindex", anna.netindexText}, {"data", data}},
         codes::kNotAllowed},
        {"another's token",
         {{"scorename", "torva"},
          {"netindex", anna.netindexText},
          {"data", data},
          {"gametoken", boris.gametoken}},
         codes::kNotAllowed},
        {"net index not digits",
         {{"scorename", "torva"},
          {"netindex", "1'--"},
          {"data", data},
          {"gametoken", anna.gametoken}},
         codes::kNotAllowed},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(harness_->Post(kSend, item.fields).body, item.code) << item.what;
        EXPECT_EQ(Snapshot(), before) << item.what;
    }
}

TEST_P(ScoreServiceTest, TwoRacingSendsCountTheGameOnce) {
    StoreGame(Games().torva, GameName::Torva, {accounts[0], accounts[1]});
    // A second router on its own connections, as another server process would have.
    std::string error;
    std::unique_ptr<Database> other = OpenDatabase(database().Target(), error);
    ASSERT_NE(other, nullptr) << error;
    HandlerHarness otherHarness(*other);
    ScoreService otherService(otherHarness.ctx());
    otherService.Register(otherHarness.router());

    const FormFields fields = {{"scorename", "torva"},
                               {"netindex", accounts[0].netindexText},
                               {"data", SentData(GameName::Torva)},
                               {"gametoken", accounts[0].gametoken}};
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    auto send = [&](HandlerHarness& harness) {
        const HttpReply reply = harness.Post(kSend, fields);
        if (reply.code == "0") ++accepted;
        if (reply.body == codes::kRefused) ++refused;
    };
    std::thread first([&] { send(*harness_); });
    std::thread second([&] { send(otherHarness); });
    first.join();
    second.join();
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    const auto standing = Standing(accounts[0], GameName::Torva);
    ASSERT_TRUE(standing.has_value());
    const Expected want = ExpectedResults(Games().torva, GameName::Torva)[0];
    EXPECT_EQ(standing->exp, want.exp);
    EXPECT_EQ(standing->win + standing->lose, 1);
}

TEST_P(ScoreServiceTest, TopScoresBestFirstAtMostAHundredWithoutTokens) {
    // 105 players with ratings in a few ties, so experience and net index order the ties.
    std::vector<TestPlayer> players;
    for (int i = 0; i < 105; ++i) {
        players.push_back(AddTestPlayer(db(), "P" + std::to_string(i), 2,
                                        "p" + std::to_string(i) + "@example.org"));
        const long long rating = i % 7;
        const long long exp = i % 3;
        ASSERT_TRUE(
            db().Exec("INSERT INTO scores (netindex, variant, exp, win, lose, elo, rating, date) "
                      "VALUES ($1, 0, $2, 1, 1, 1000, CAST($3 AS DOUBLE PRECISION), '')",
                      {players.back().netindex, exp, std::to_string(rating)})
                .ok);
    }
    db().Exec("INSERT INTO scores (netindex, variant, exp, rating) VALUES ($1, 1, 5, 50)",
              {players[0].netindex});

    const HttpReply reply =
        harness_->Post(kTop, {{"scorename", "torva"}, {"lang", "0"}, {"field", "0"}});
    const auto table = json::Read<BestPlayers>(reply.body);
    ASSERT_TRUE(table.has_value()) << reply.body;
    EXPECT_EQ(table->title, "Torva");
    ASSERT_EQ(table->players.size(), 100u);
    std::vector<std::tuple<float, int, long long>> order;
    for (const Player& player : table->players) {
        EXPECT_TRUE(player.netdatalogin.gametoken.empty());
        EXPECT_TRUE(player.netdatalogin.regtoken.empty());
        ASSERT_EQ(player.datatopscore.datalist.size(), 1u);
        const Data& data = player.datatopscore.datalist.front();
        EXPECT_EQ(data.field, 0);
        const long long netindex = std::stoll(player.netdatalogin.netindex);
        EXPECT_EQ(player.dataplayer.playername,
                  "P" + std::to_string(netindex - players[0].netindex));
        order.emplace_back(-data.rating, -data.exp, netindex);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(std::get<0>(order.front()), -6.0f);
    // The five left out are the weakest: rating 0, the lowest experience, then the highest index.
    EXPECT_EQ(std::get<0>(order.back()), 0.0f);

    for (const char* field : {"7", "abc", "", "-1", "00"}) {
        const auto none = json::Read<BestPlayers>(
            harness_->Post(kTop, {{"scorename", "torva"}, {"lang", "0"}, {"field", field}}).body);
        ASSERT_TRUE(none.has_value()) << field;
        EXPECT_TRUE(none->players.empty()) << field;
    }
    const auto krevel = json::Read<BestPlayers>(
        harness_->Post(kTop, {{"scorename", "torva"}, {"lang", "0"}, {"field", "1"}}).body);
    ASSERT_TRUE(krevel.has_value());
    EXPECT_EQ(krevel->title, "Krevel");
    ASSERT_EQ(krevel->players.size(), 1u);
    EXPECT_EQ(krevel->players[0].datatopscore.datalist.at(0).exp, 5);
    EXPECT_EQ(harness_->Post(kTop, {{"scorename", "other"}, {"lang", "0"}, {"field", "0"}}).body,
              "1003")
        << "another score table";
}

TORVA_ON_EVERY_BACKEND(ScoreServiceTest);

// The variant is the server's, whatever the state says, and standings in the state are ignored.
TEST(GameResultScorerTest, ScoresTheNamedVariantFromScratchAndKeepsTheCurrentWorld) {
    test::TestWorld world;
    GameState state;
    for (const int score : {2, 7, 12}) {
        Player& player = state.players.AddNew();
        player.datagamescore.score = score;
        Data forged;
        forged.field = ToInt(GameName::Krevel);
        forged.exp = 500;
        forged.win = 50;
        player.datatopscore.datalist = {forged};
    }
    state.gameSettings.indexgamename = GameName::Torva;
    const std::vector<SeatResult> results = GameResultScorer::Score(state, ToInt(GameName::Krevel));
    ASSERT_EQ(results.size(), 3u);
    const std::vector<ScoreResultat> resultats = {results[0].resultat, results[1].resultat,
                                                  results[2].resultat};
    EXPECT_EQ(resultats, (std::vector<ScoreResultat>{ScoreResultat::win, ScoreResultat::lose,
                                                     ScoreResultat::lose}));
    EXPECT_EQ(results[0].exp, 19);
    EXPECT_EQ(results[1].exp, 14);
    EXPECT_EQ(results[2].exp, 9);
    EXPECT_EQ(results[0].win + results[1].win + results[2].win, 1);
    EXPECT_EQ(CoreController::CoreBuild(), &world.core());
}

TEST(StandingRulesTest, EloMovesByTheExpectedShareAndRatingNeedsGames) {
    EXPECT_DOUBLE_EQ(StandingRules::NextElo(1000, 1000, 1.0), 1016);
    EXPECT_DOUBLE_EQ(StandingRules::NextElo(1000, 1000, 0.5), 1000);
    EXPECT_DOUBLE_EQ(StandingRules::NextElo(1000, 1000, 0.0), 984);
    // Beating a much stronger table is worth nearly the whole factor.
    EXPECT_NEAR(StandingRules::NextElo(1000, 1400, 1.0), 1000 + 32 * (1 - 1 / 11.0), 1e-9);
    EXPECT_DOUBLE_EQ(StandingRules::Rating(0, 0), 0);
    EXPECT_DOUBLE_EQ(StandingRules::Rating(10, 0), 50);
    EXPECT_LT(StandingRules::Rating(1, 0), StandingRules::Rating(20, 5));
    const Standing left = StandingRules::After(Standing{}, ScoreResultat::outgame, 0, 0, 1000);
    EXPECT_EQ(left.lose, 1);
    const Standing draw = StandingRules::After(Standing{}, ScoreResultat::draw, 3, 0, 1000);
    EXPECT_EQ(draw.lose, 0);
    EXPECT_EQ(draw.exp, 3);
    EXPECT_DOUBLE_EQ(draw.elo, 1000);
}

}  // namespace
}  // namespace torva::server
