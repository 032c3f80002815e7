// The server referees online games, driven through its router on both back ends: a legal move is
// taken and answered with the mover's view; a table of forged steps is refused with "1003" and
// changes nothing; polls with the server's clock moved on make the stages, a departed player's
// move and a timed-out player's move; and no reply ever shows a card the seat may not see.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "engine/Json.h"
#include "server/services/GameService.h"
#include "server/services/RulesWorld.h"
#include "server/storage/Database.h"
#include "server/storage/GameLog.h"
#include "server/storage/GameRows.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

constexpr int kSeats = 3;

std::string GamePath(const char* file) {
    return std::string(kGameDirectory) + "/" + file;
}

// Every pile of a state where a card may lie.
std::vector<const Cards*> Piles(const CardsOnField& field) {
    std::vector<const Cards*> piles{&field.deck, &field.beatoff, &field.trumplist};
    for (const auto* list : {&field.fieldlist, &field.cardshandlist, &field.cardstricklist}) {
        for (const Cards& pile : *list) piles.push_back(&pile);
    }
    return piles;
}

// The cards of `full` that `seat` may not see: the others' hands, the deck but its trump, the
// beaten-off pile, the tricks and the lines laid face down.
std::set<int> SecretCards(const GameState& full, int seat) {
    const GameState view = SeatView::Of(full, seat);
    std::set<int> seen;
    for (const Cards* pile : Piles(view.cardsonfield)) {
        for (const Card& card : pile->cardslist) seen.insert(card.cardindex);
    }
    std::set<int> secret;
    for (const Cards* pile : Piles(full.cardsonfield)) {
        for (const Card& card : pile->cardslist) {
            if (!seen.contains(card.cardindex)) secret.insert(card.cardindex);
        }
    }
    return secret;
}

// Exchanges two cards wherever they lie.
void SwapCards(GameState& state, const Card& a, const Card& b) {
    for (Cards* pile : {&state.cardsonfield.deck, &state.cardsonfield.beatoff}) {
        for (Card& card : pile->cardslist) {
            if (card.SameCard(a)) {
                card = b;
            } else if (card.SameCard(b)) {
                card = a;
            }
        }
    }
    for (auto* list : {&state.cardsonfield.fieldlist, &state.cardsonfield.cardshandlist,
                       &state.cardsonfield.cardstricklist}) {
        for (Cards& pile : *list) {
            for (Card& card : pile.cardslist) {
                if (card.SameCard(a)) {
                    card = b;
                } else if (card.SameCard(b)) {
                    card = a;
                }
            }
        }
    }
}

class RefereeTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        harness_.emplace(db());
        harness_->clock().Stop();
        service_.emplace(harness_->ctx());
        service_->Register(harness_->router());
        for (const char* name : {"Anna", "Boris", "Vera"})
            players_.push_back(AddTestPlayer(db(), name, 2));
    }

    ServerClock& clock() { return harness_->clock(); }
    const TestPlayer& P(int seat) { return players_[static_cast<std::size_t>(seat)]; }
    HttpReply Post(const char* file, const FormFields& fields) {
        return harness_->Post(GamePath(file), fields);
    }

    // A running three-seat game of `variant` with the move timer `timer` (an index of the timer
    // list, 0 for none), its players seated in order.
    void StartGame(GameName variant, int timer) {
        Player maker;
        maker.dataplayer.playername = "Anna";
        maker.netdatalogin.netindex = P(0).netindexText;
        maker.netdatalogin.regtoken = P(0).regtoken;
        maker.netdatalogin.gametoken = P(0).gametoken;
        GameState state = test::MadeOnline(variant, kSeats, maker, 5);
        state.gameSettings.indextimerstarted = timer;
        const HttpReply made =
            Post("gamemake.php", {{"gamename", "torva"}, {"data", json::Write(state)}});
        const auto connect = json::Read<DataConnect>(made.body);
        ASSERT_TRUE(connect.has_value()) << made.body;
        game_ = connect->dataconnect;
        id_ = std::stoll(game_);
        for (int seat = 1; seat < kSeats; ++seat) {
            Player joiner;
            joiner.netdatalogin.netindex = P(seat).netindexText;
            joiner.netdatalogin.gametoken = P(seat).gametoken;
            const HttpReply joined =
                Post("gamejoin.php", {{"data", json::Write(joiner)}, {"game_id", game_}});
            ASSERT_EQ(json::Read<DataConnect>(joined.body).value_or(DataConnect{}).dataconnect,
                      "700");
        }
    }

    HttpReply TableRaw(int seat) {
        const HttpReply reply = Post("gametable.php", {{"game_id", game_},
                                                       {"turnscount", "0"},
                                                       {"regtoken", P(seat).regtoken},
                                                       {"netindex", P(seat).netindexText}});
        if (reply.code == "state") ExpectOnlyItsView(reply.body, seat);
        return reply;
    }
    std::optional<GameState> Table(int seat) { return json::Read<GameState>(TableRaw(seat).body); }

    HttpReply Step(const GameState& sent, int seat) {
        NetDataLogin login;
        login.netindex = P(seat).netindexText;
        login.gametoken = P(seat).gametoken;
        const HttpReply reply = Post("gameturn.php", {{"data", json::Write(sent)},
                                                      {"turnnetdatalogin", json::Write(login)}});
        if (reply.code == "state") ExpectOnlyItsView(reply.body, seat);
        return reply;
    }

    GameState Full() { return LegalMoves::FullState(db(), id_).value_or(GameState{}); }

    // A reply of `seat` shows no card of the full state that the seat may not see.
    void ExpectOnlyItsView(const std::string& body, int seat) {
        const auto shown = json::Read<GameState>(body);
        ASSERT_TRUE(shown.has_value()) << body;
        const std::set<int> secret = SecretCards(Full(), seat);
        for (const Cards* pile : Piles(shown->cardsonfield)) {
            for (const Card& card : pile->cardslist) {
                if (!SeatView::IsHidden(card)) ++shownCards_;
                EXPECT_FALSE(!SeatView::IsHidden(card) && secret.contains(card.cardindex))
                    << "seat " << seat << " was shown card " << card.cardindex;
            }
        }
        EXPECT_EQ(json::Write(shown->cardsonfield),
                  json::Write(SeatView::Of(Full(), seat).cardsonfield));
    }

    // Moves the clock on by `seconds`, every seat polling every `every` seconds (under the time a
    // seat may go without polling).
    void Wait(int seconds, int every = 1) {
        for (int passed = 0; passed < seconds; passed += every) {
            clock().Advance(std::min(every, seconds - passed));
            for (int seat = 0; seat < kSeats; ++seat) Table(seat);
        }
    }

    // Polls (the clock moved on a second each time) until it is a player's turn.
    LegalMove TurnOf() {
        for (int second = 0; second < 20; ++second) {
            if (auto move = LegalMoves::From(Full())) return *move;
            clock().Advance(1);
            Table(0);
        }
        ADD_FAILURE() << "no player's turn came";
        return LegalMove{};
    }

    // Everything stored about the game.
    std::string Snapshot() {
        std::string text;
        for (const char* sql : {"SELECT status, step, version, state, next_due FROM games",
                                "SELECT seat, netindex, left_game, view_text FROM seats ORDER BY "
                                "game_id, seat",
                                "SELECT game_id, step FROM game_steps ORDER BY game_id, step"}) {
            const SqlResult rows = db().Exec(sql);
            EXPECT_TRUE(rows.ok) << rows.error;
            for (const SqlRow& row : rows.rows) {
                for (const auto& column : row) text += column.value_or("NULL") + "|";
                text += "\n";
            }
        }
        return text;
    }

    std::optional<HandlerHarness> harness_;
    std::optional<GameService> service_;
    std::vector<TestPlayer> players_;
    std::string game_;
    long long id_ = 0;
    int shownCards_ = 0;
};

TEST_P(RefereeTest, ALegalMoveIsTakenAndAnsweredWithTheMoversView) {
    StartGame(GameName::Torva, 0);
    ASSERT_FALSE(HasFatalFailure());
    const LegalMove move = TurnOf();
    clock().Advance(1);
    const HttpReply reply = Step(move.sent, move.seat);
    ASSERT_EQ(reply.code, "state") << reply.body;
    const auto answered = json::Read<GameState>(reply.body);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->gameTurn.netindex, game_);
    EXPECT_EQ(answered->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex + 1);
    // The server's own state after the move is the one the client's rules gave.
    GameState full = Full();
    EXPECT_EQ(json::Write(full.cardsonfield), json::Write(move.full.cardsonfield));
    EXPECT_EQ(full.gameTurn.playerturnindex, move.full.gameTurn.playerturnindex);
    const auto logged = GameLog::Steps(db(), id_);
    ASSERT_TRUE(logged.has_value());
    ASSERT_FALSE(logged->empty());
    EXPECT_EQ(logged->back().gameTurn.gameturnindex, full.gameTurn.gameturnindex);
    EXPECT_GT(shownCards_, 0);
}

// Forged steps at a cover: the leader led one card, the next seat is to cover it.
TEST_P(RefereeTest, ForgedStepsAreRefusedAndChangeNothing) {
    StartGame(GameName::Torva, 0);
    ASSERT_FALSE(HasFatalFailure());
    const LegalMove lead = TurnOf();
    // The leader leads a single card, so that the cover below needs one card.
    GameState stored = Full();
    RulesWorld leader(stored);
    CoreController& core = leader.core();
    Player& mover = *core.gameState.players.At(lead.seat);
    const std::vector<Card> offered = core.logic.GetThrowCardsByTurnType(mover);
    ASSERT_FALSE(offered.empty());
    core.cardsController.SetThrowCardsByTurnType(mover, {offered.front()});
    StageRules(core).EndMove();
    const GameState leadSent = SeatView::Of(core.gameState, lead.seat);
    ASSERT_EQ(Step(leadSent, lead.seat).code, "state");
    const LegalMove cover = TurnOf();
    ASSERT_NE(cover.seat, lead.seat);
    const int third = 3 - cover.seat - lead.seat;
    const GameState full = Full();
    const Card led = offered.front();

    // The coverer's hand and one card of the third seat's.
    const std::vector<Card>& hand = full.cardsonfield.cardshandlist.at(cover.seat).cardslist;
    const Card otherCard = full.cardsonfield.cardshandlist.at(third).cardslist.front();
    const auto laidBy = [&](const std::vector<Card>& cards) {
        RulesWorld world(full);
        CardsOnField& field = world.state().cardsonfield;
        world.core().cardsController.ThrowCardByIndexLine(cards, field.coverline);
        StageRules(world.core()).EndMove();
        return SeatView::Of(world.state(), cover.seat);
    };
    // A card of the coverer's the rules would not let cover: lower, or of another suit.
    std::optional<Card> lower, offSuit;
    for (const Card& card : hand) {
        if (card.suit == led.suit && card.FaceValue() < led.FaceValue()) lower = card;
        if (card.suit != led.suit && !full.cardsonfield.trumplist.cardslist.empty() &&
            card.suit != full.cardsonfield.trumplist.cardslist.front().suit)
            offSuit = card;
    }

    struct Case {
        std::string what;
        GameState sent;
        int seat;
    };
    std::vector<Case> cases;
    cases.push_back({"a card from another hand", laidBy({otherCard}), cover.seat});
    if (lower) cases.push_back({"a lower cover", laidBy({*lower}), cover.seat});
    if (offSuit) cases.push_back({"a wrong suit", laidBy({*offSuit}), cover.seat});
    cases.push_back({"a partial cover (nothing laid)", laidBy({}), cover.seat});
    {
        GameState pass = SeatView::Of(full, third);
        if (TurnPlayers* entry = pass.gameTurn.Turn(third))
            entry->turnevent = PlayerTurnEvent::Pass;
        cases.push_back({"a pass out of turn", pass, third});
    }
    cases.push_back({"a step for another seat", cover.sent, lead.seat});
    for (const char* field : {"score", "subscore", "finishgame"}) {
        GameState changed = cover.sent;
        Player& player = changed.players.playerslist.at(cover.seat);
        if (std::string(field) == "score") player.datagamescore.score += 5;
        if (std::string(field) == "subscore") player.datagamescore.subscore += 5;
        if (std::string(field) == "finishgame") changed.gameTurn.gameFinishStatus.finishgame = 1;
        cases.push_back({std::string("a changed ") + field, changed, cover.seat});
    }
    {
        GameState deck = cover.sent;
        deck.cardsonfield.deck = cover.full.cardsonfield.deck;
        std::reverse(deck.cardsonfield.deck.cardslist.begin(),
                     deck.cardsonfield.deck.cardslist.end());
        cases.push_back({"a reordered deck", deck, cover.seat});
    }
    {
        GameState trumps = cover.sent;
        trumps.cardsonfield.trumplist.cardslist.push_back(hand.front());
        cases.push_back({"a second trump", trumps, cover.seat});
    }
    cases.push_back({"an older step replayed", leadSent, lead.seat});
    {
        GameState shown = cover.sent;
        shown.cardsonfield.cardshandlist.at(third) =
            cover.full.cardsonfield.cardshandlist.at(third);
        cases.push_back({"placeholders sent back as cards", shown, cover.seat});
    }
    const std::vector<Card>& handAfter =
        cover.sent.cardsonfield.cardshandlist.at(cover.seat).cardslist;
    if (!handAfter.empty()) {
        GameState swapped = cover.sent;
        SwapCards(swapped, handAfter.front(), otherCard);
        cases.push_back({"a hand card swapped with another seat's", swapped, cover.seat});
    }
    const std::string before = Snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(Step(c.sent, c.seat).body, "1003") << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    // The real cover is taken once; sent twice, the second is refused and changes nothing.
    ASSERT_EQ(Step(cover.sent, cover.seat).code, "state");
    const std::string after = Snapshot();
    EXPECT_EQ(Step(cover.sent, cover.seat).body, "1003") << "the same step twice";
    EXPECT_EQ(Snapshot(), after);
}

TEST_P(RefereeTest, PollsMakeTheStagesAsTheyFallDueEachAStepOfItsOwn) {
    StartGame(GameName::Krevel, 0);
    ASSERT_FALSE(HasFatalFailure());
    // The last seat taken: the first stage is due at once.
    const auto first = Table(1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->gameTurn.gameturnindex, 2);
    // The next stage waits its second on the table.
    EXPECT_EQ(Table(2)->gameTurn.gameturnindex, 2);
    clock().Advance(1);
    EXPECT_EQ(Table(2)->gameTurn.gameturnindex, 2);
    clock().Advance(1);
    const auto dealt = Table(2);
    ASSERT_TRUE(dealt.has_value());
    EXPECT_EQ(dealt->gameTurn.gameturnindex, 3);
    EXPECT_EQ(dealt->gameTurn.gameturnevent, GameTurnEvent::turnplayers);
    EXPECT_EQ(dealt->gameTurn.timestreamsecond, 0);
    // Without a move timer the game waits for the player, however long.
    Wait(300, 10);
    EXPECT_EQ(Table(0)->gameTurn.gameturnindex, 3);
    const auto logged = GameLog::Steps(db(), id_);
    ASSERT_TRUE(logged.has_value());
    ASSERT_EQ(logged->size(), 2u) << "each stage is a step of its own";
    EXPECT_EQ(logged->at(0).gameTurn.gameturnindex, 2);
    EXPECT_EQ(logged->at(1).gameTurn.gameturnindex, 3);
}

TEST_P(RefereeTest, TheServerMovesForADepartedPlayerAndEndsTheGameWithOneLeft) {
    StartGame(GameName::Torva, 0);
    ASSERT_FALSE(HasFatalFailure());
    const LegalMove move = TurnOf();
    const int watcher = (move.seat + 1) % kSeats;
    const HttpReply closed = Post("gameclose.php", {{"netindex", P(move.seat).netindexText},
                                                    {"game_id", game_},
                                                    {"gametoken", P(move.seat).gametoken}});
    ASSERT_EQ(closed.code, "left") << closed.body;
    clock().Advance(1);
    const auto after = Table(watcher);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(after->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex);
    const GameState full = Full();
    EXPECT_EQ(full.cardsonfield.cardshandlist.at(move.seat).cardslist.size(),
              move.full.cardsonfield.cardshandlist.at(move.seat).cardslist.size())
        << "the robot's move was made for the seat";
    EXPECT_NE(full.gameTurn.playerturnindex, move.seat);

    // A second player leaves: one seat is still in, and the next poll ends the game.
    const int second = (move.seat + 2) % kSeats;
    ASSERT_EQ(Post("gameclose.php", {{"netindex", P(second).netindexText},
                                     {"game_id", game_},
                                     {"gametoken", P(second).gametoken}})
                  .code,
              "left");
    clock().Advance(1);
    const auto ended = Table(watcher);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->gameTurn.gameFinishStatus.finishgame, 2);
    const SqlResult status = db().Exec("SELECT status, next_due FROM games WHERE id = $1", {id_});
    EXPECT_EQ(status.Int(0, 0), game_status::kFinished);
    EXPECT_FALSE(status.Int(0, 1).has_value()) << "nothing more falls due";
}

TEST_P(RefereeTest, ATimedOutPlayerGetsTheRobotsMoveTwoSecondsAfterTheTimer) {
    StartGame(GameName::Torva, 1);
    ASSERT_FALSE(HasFatalFailure());
    const LegalMove move = TurnOf();
    const int timer = Full().gameSettings.CountTimer();
    ASSERT_GT(timer, 0);
    Wait(timer + 1);
    EXPECT_EQ(Table(0)->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex)
        << "still the player's own time";
    clock().Advance(1);
    const auto after = Table(0);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex + 1);
    EXPECT_EQ(json::Write(Full().cardsonfield), json::Write(move.full.cardsonfield));
    // The player's own move, come too late, is refused.
    EXPECT_EQ(Step(move.sent, move.seat).body, "1003");
}

// Polls far apart make every step due since the last, one after another, each numbered.
TEST_P(RefereeTest, PollsFarApartCatchUpOnEveryStepDue) {
    StartGame(GameName::Torva, 1);
    ASSERT_FALSE(HasFatalFailure());
    Table(0);
    const int before = Full().gameTurn.gameturnindex;
    Wait(280, 14);
    const auto after = Table(1);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(after->gameTurn.gameturnindex, before + 5);
    const auto logged = GameLog::Steps(db(), id_);
    ASSERT_TRUE(logged.has_value());
    ASSERT_EQ(static_cast<int>(logged->size()), after->gameTurn.gameturnindex - 1);
    for (std::size_t i = 0; i < logged->size(); ++i)
        EXPECT_EQ(logged->at(i).gameTurn.gameturnindex, static_cast<int>(i) + 2);
}

// A game running when the server was upgraded: no seat views yet, due at once (the migration's
// work). Its next poll writes the views and answers with the seat's own.
TEST_P(RefereeTest, AGameStoredWithoutSeatViewsGetsThemOnItsNextPoll) {
    StartGame(GameName::Torva, 0);
    ASSERT_FALSE(HasFatalFailure());
    const LegalMove move = TurnOf();
    ASSERT_TRUE(db().Exec("UPDATE seats SET view_text = '', view_at_id = 0, view_at_seconds = 0, "
                          "view_at_message = 0 WHERE game_id = $1",
                          {id_})
                    .ok);
    ASSERT_TRUE(db().Exec("UPDATE games SET next_due = step_time WHERE id = $1", {id_}).ok);
    const HttpReply reply = TableRaw(1);
    ASSERT_EQ(reply.code, "state") << reply.body;
    EXPECT_EQ(Full().gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex) << "no step made";
    const SqlResult due = db().Exec("SELECT next_due FROM games WHERE id = $1", {id_});
    EXPECT_FALSE(due.Int(0, 0).has_value()) << "waiting for the player again";
}

TORVA_ON_EVERY_BACKEND(RefereeTest);

}  // namespace
}  // namespace torva::server
