// The robot player and the candidate cards: how the robot leads, covers and passes, which cards a
// leader or a covering player is offered, and whole robot deals driven through the rules the way
// the stage machine drives them, with every card accounted for after every move.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TrickTable.h"

namespace torva::test {
namespace {

constexpr int kT = 3;

// Three robot seats, trump suit T (the eight of T lies in the beaten-off pile).
class RobotTest : public ::testing::Test, protected TrickTable {
protected:
    RobotTest() : TrickTable(3, MakeCard(kT, 8)) {
        for (Player& player : state.players.playerslist) {
            player.dataplayer.playertype = PlayerType::CPU;
        }
        logic.ActiveLogic();
    }

    // `seat` leads with `hand` onto line 0, which already holds `lead`.
    void Lead(int seat, const std::string& hand, const std::string& lead = "") {
        field().fieldlist = {Pile(lead)};
        HandOf(seat) = Pile(hand);
        for (int other = 0; other < 3; ++other) Entry(other).turntype = PlayerTurnType::Cover;
        Entry(seat).turntype = PlayerTurnType::Throw;
        Entry(seat).turnevent = PlayerTurnEvent::Turn;
        state.gameTurn.playerturnindex = seat;
        state.gameTurn.playertrickindex = seat;
    }

    // One robot move; the cards of the callback, or none when it was not called.
    std::optional<std::string> Run(int seat) {
        // Three outcomes stay apart: cards laid give their text, a pass gives an empty text, and a
        // callback that was not called gives nullopt. The lambda writes to a local by reference,
        // so RunLogicTurn has to call it before it returns.
        std::optional<std::string> response;
        logic.RunLogicTurn(Seat(seat), Logic::ActionType::TurnAI,
                           [&](const std::vector<Card>& chosen) { response = CardsText(chosen); });
        return response;
    }

    Logic& logic = core.logic;
};

// --- leading -----------------------------------------------------------------------------------

TEST_F(RobotTest, LeadsItsLongestSuitLowestFirstAndTheLowerSuitNumberOnEqualLength) {
    struct Case {
        const char* hand;
        const char* lead;
        const char* kept;
    };
    // In 9H 8S 7H 6S both suits have two cards; S has the lower number, so 6S 8S is led, lowest
    // first. An empty hand still reaches the callback, with no cards.
    const Case cases[] = {
        {"7H KH 9C", "7H KH", "9C"},
        {"KH 9C 7H", "7H KH", "9C"},
        {"7H KS 6C", "KS", "7H 6C"},  // one card of three suits: the lowest suit number, S
        {"9H 8S 7H 6S", "6S 8S", "9H 7H"},
        {"AT 6T 9S", "6T AT", "9S"},  // trumps are a suit like any other here
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        Lead(1, c.hand);
        EXPECT_EQ(Run(1), c.lead);
        EXPECT_EQ(Line(0), c.lead);
        EXPECT_EQ(Hand(1), c.kept);
    }
}

TEST_F(RobotTest, LeaderWithCardsOnTheLineAddsEveryCardOfThatSuit) {
    Lead(0, "KH 7S AS 6T", "9S");
    EXPECT_EQ(Run(0), "7S AS");
    EXPECT_EQ(Line(0), "7S 9S AS");
    EXPECT_EQ(Hand(0), "KH 6T");
}

TEST_F(RobotTest, LeaderIsOfferedOnlyTheSuitAlreadyLed) {
    Lead(0, "KH 7S AS 6T");
    EXPECT_EQ(CardsText(logic.ThrowCards(Seat(0))), "KH 7S AS 6T");  // empty line: the whole hand
    Lead(0, "KH 7S AS 6T", "9S");
    EXPECT_EQ(CardsText(logic.ThrowCards(Seat(0))), "7S AS");
    Lead(0, "KH 7S AS 6T", "9S QS");  // each card once, however many of the suit lie there
    EXPECT_EQ(CardsText(logic.ThrowCards(Seat(0))), "7S AS");
    Lead(0, "", "9S");
    EXPECT_TRUE(logic.ThrowCards(Seat(0)).empty());
}

// --- covering and passing ----------------------------------------------------------------------

TEST_F(RobotTest, CoversOneCardAtATimeWithTheLowestThatKeepsACover) {
    struct Case {
        const char* lead;
        const char* hand;
        const char* cover;
        const char* last;
        const char* kept;
    };
    // The ten ranks above the king here: 9 J Q K 10 A. So QS is the lowest card of the second hand
    // over 9S and leaves AS for KS, and against 9T the robot lays JT and saves 10T. AS is no help
    // there, as a trump falls only to a higher trump.
    const Case cases[] = {
        {"9S KS", "10S AS 6T", "10S AS", "AS", "6T"},
        // In card order every non-trump comes before the trumps: AS is laid before 6T.
        {"9S KS", "AS 7T QS 6T", "QS AS", "AS", "7T 6T"},
        {"9T", "AS 10T JT", "JT", "JT", "AS 10T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lead) + " against " + c.hand);
        Answer(1, c.lead, c.hand);
        EXPECT_EQ(Run(1), c.last);  // the callback gets the card chosen last
        EXPECT_EQ(Line(1), c.cover);
        EXPECT_EQ(Hand(1), c.kept);
        EXPECT_EQ(Line(0), c.lead);
        EXPECT_EQ(Entry(1).turnevent, PlayerTurnEvent::Turn);
    }
}

TEST_F(RobotTest, PassesWithItsLowestCardsWhenItCannotCover) {
    struct Case {
        const char* lead;
        const char* hand;
        const char* dropped;
        const char* kept;
    };
    // As many cards are dropped as were led. In the last row AS beats 9S or KS, but 7S and 6C beat
    // neither, so no full cover exists; 6C and 7S go, the lowest by rank, and AS is kept.
    const Case cases[] = {
        {"QS", "6S 7H", "6S", "7H"},
        {"QS KS", "AH 9C 6S", "6S 9C", "AH"},
        {"9S KS", "AS 7S 6C", "6C 7S", "AS"},  // AS alone cannot cover both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lead) + " against " + c.hand);
        Answer(1, c.lead, c.hand);
        EXPECT_EQ(Run(1), "");
        EXPECT_EQ(Entry(1).turnevent, PlayerTurnEvent::Pass);
        EXPECT_EQ(Line(1), c.dropped);
        EXPECT_EQ(Hand(1), c.kept);
    }
}

TEST_F(RobotTest, SeatAlreadyPassingDropsEvenWhenItCouldCover) {
    Answer(1, "9S", "10S 6H");
    // 10S would beat 9S, but the Pass already set decides: the seat drops 6H, its lowest card, and
    // keeps 10S.
    Entry(1).turnevent = PlayerTurnEvent::Pass;
    EXPECT_EQ(Run(1), "");
    EXPECT_EQ(Line(1), "6H");
    EXPECT_EQ(Hand(1), "10S");
}

TEST_F(RobotTest, CoveringPersonIsOfferedOnlyCardsThatKeepAValidStart) {
    // Nothing laid yet: every card that beats some position on its own, 7S excepted.
    Answer(1, "9S KS", "JS 10S QS 7S 6T");
    // The offer is sorted by rank, not in hand order. JS and QS beat 9S, 10S beats both cards and
    // 6T is a trump; 7S beats neither.
    EXPECT_EQ(CardsText(logic.CoverCards(Seat(1))), "JS QS 10S 6T");

    // JS laid: QS would stand against KS next to it, so only 10S and 6T remain.
    Answer(1, "9S KS", "10S QS 7S 6T", "JS");
    EXPECT_EQ(CardsText(logic.CoverCards(Seat(1))), "10S 6T");
    EXPECT_EQ(CardsText(logic.GetThrowCardsByTurnType(Seat(1))), "10S 6T");

    // A laid card that leaves the rest of the line unbeatable: nothing is offered.
    Answer(1, "9S KS", "QS 7H", "JS");
    EXPECT_TRUE(logic.CoverCards(Seat(1)).empty());
}

TEST_F(RobotTest, StoppedLogicLaysNothingAndDoesNotCallBack) {
    Lead(0, "7H KH");
    // Undoes the ActiveLogic of the fixture. The callback stays silent, so Run gives nullopt and
    // not the empty text of a pass.
    logic.StopLogic();
    EXPECT_TRUE(logic.isStoped());
    EXPECT_FALSE(Run(0).has_value());
    EXPECT_EQ(Hand(0), "7H KH");
    EXPECT_EQ(Line(0), "");
}

TEST(RobotLifecycleTest, LogicStartsStopped) {
    // A plain TEST, since the RobotTest fixture has already started the logic.
    TestWorld world{1};
    EXPECT_TRUE(world.core().logic.isStoped());
}

TEST_F(RobotTest, CandidatesFollowTheSeatsTurnType) {
    struct Case {
        PlayerTurnType turntype;
        const char* lead;
        const char* candidates;
    };
    // A covering seat is offered nothing unless its hand can beat the whole line: AS alone answers
    // 9S, but for 9S QS a second card is missing. Turn types other than Throw and Cover, here -1
    // and 7, give no candidates either.
    const Case cases[] = {
        {PlayerTurnType::Throw, "", "KH 7S AS"}, {PlayerTurnType::Throw, "9S", "7S AS"},
        {PlayerTurnType::Cover, "9S", "AS"},     {PlayerTurnType::Cover, "9S QS", ""},
        {PlayerTurnType{-1}, "9S", ""},          {PlayerTurnType{7}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("turntype " + std::to_string(ToInt(c.turntype)) + " lead " + c.lead);
        field().fieldlist = {Pile(c.lead), Cards{}};
        HandOf(2) = Pile("KH 7S AS");
        Entry(2).turntype = c.turntype;
        EXPECT_EQ(CardsText(logic.GetThrowCardsByTurnType(Seat(2))), c.candidates);
    }
}

// --- a whole robot deal ------------------------------------------------------------------------

bool BeatsInCover(const Card& card, const Card& target, int trumpSuit) {
    // States the rule a second time, apart from the logic being tested. A trump falls only to a
    // higher trump; another card falls to a higher one of its suit or to any trump, so 6T beats
    // AS.
    if (target.suit == trumpSuit) return card.suit == trumpSuit && card.rank > target.rank;
    return (card.suit == target.suit && card.rank > target.rank) || card.suit == trumpSuit;
}

// Drives one Torva deal of three robots through the rules as the stage machine does.
class RobotDeal {
public:
    explicit RobotDeal(std::uint64_t seed) : world_(seed) {}

    void Run() {
        Open();
        ExpectConserved("after the opening deal");
        // The limit of 300 moves ends a deal that would otherwise go on for ever; over_ is then
        // still false, which the check after the loop reports.
        for (int move = 0; move < 300 && !over_; ++move) {
            SCOPED_TRACE("move " + std::to_string(move));
            RobotMove();
            // An ASSERT leaves just the function it stands in, so the loop has to stop itself
            // after one failed in RobotMove.
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_TRUE(over_) << "the deal did not end";
        ExpectResult();
    }

private:
    // firstturn and preparecards: players, deck, piles, deal and trump; redealt on a combination.
    void Open() {
        GameSettings& settings = state().gameSettings;
        // Index 1 means three players, and it has to be set before PreparePlayers builds them.
        settings.indexmaxplayers = 1;
        settings.maxcardsinhand = 3;
        settings.indexgamename = GameName::Torva;
        settings.trumpcount = 1;
        state().gameTurn.rubber = 1;
        core().logic.ActiveLogic();
        players().PreparePlayers();
        for (Player& player : state().players.playerslist) {
            player.dataplayer.playertype = PlayerType::CPU;
            player.datagamescore.resultat = ScoreResultat::ingame;
        }
        players().PrepareTurn();
        int deals = 0;
        // A deal that gives someone a combination is thrown away and dealt anew from a fresh deck.
        // The counter counts just those, so the body runs at most 100 times, and after that the
        // last deal is played as it is.
        do {
            cards().PrepareDeck();
            cards().PrepareCardsPlayers();
            cards().GiveCardsToAll();
            cards().SetTrump();
        } while (core().logic.PlayerWithCombo() && ++deals < 100);
        players().FirstTurn();
        players().SetTurntypePlayers();
        players().DropStatusPlayers();
        state().gameTurn.gameturnevent = GameTurnEvent::turnplayers;
    }

    void RobotMove() {
        const int seat = state().gameTurn.playerturnindex;
        Player* mover = players().GetCurrentlyTurnPlayer();
        ASSERT_NE(mover, nullptr);
        // A reference, so it shows the event the robot sets during its move, while type, lead and
        // hand are copies of the state before it. The checks below need both: they compare what
        // was laid with the hand as it was.
        const TurnPlayers& entry = *state().gameTurn.Turn(seat);
        const PlayerTurnType type = entry.turntype;
        const std::vector<Card> lead = cards().GetThrowline();
        std::vector<Card> hand = field().cardshandlist[static_cast<size_t>(seat)].cardslist;
        // Asked before the move. For a covering seat a non-empty list means a full cover exists,
        // so the robot must not pass.
        const bool canCover = !core().logic.GetThrowCardsByTurnType(*mover).empty();

        bool called = false;
        core().logic.RunLogicTurn(*mover, Logic::ActionType::TurnAI,
                                  [&](const std::vector<Card>&) { called = true; });
        ASSERT_TRUE(called);
        ExpectConserved("after a move");

        if (type == PlayerTurnType::Throw) {
            const std::vector<Card> laid = cards().GetThrowline();
            EXPECT_EQ(laid.empty(), hand.empty());
            for (const Card& card : laid)
                EXPECT_EQ(card.suit, laid.front().suit) << "a lead of one suit";
        } else if (!lead.empty()) {
            const std::vector<Card> answer = cards().GetCoverline().value_or(std::vector<Card>{});
            if (canCover) {
                EXPECT_EQ(entry.turnevent, PlayerTurnEvent::Turn)
                    << "never passes while it can cover";
                ASSERT_EQ(answer.size(), lead.size()) << "a cover once begun is completed";
                for (size_t i = 0; i < answer.size(); ++i) {
                    EXPECT_TRUE(BeatsInCover(answer[i], lead[i], cards().GetTrump().suit))
                        << CardsText(answer) << " against " << CardsText(lead);
                }
            } else {
                EXPECT_EQ(entry.turnevent, PlayerTurnEvent::Pass);
                CardsController::SortCardsRank(hand, cards().GetTrump());
                hand.resize(std::min(hand.size(), lead.size()));
                EXPECT_EQ(CardsText(answer), CardsText(hand)) << "the lowest cards face down";
            }
        }
        if (EndMove(seat)) EndTrick();
    }

    // ActionSetTurn: the mover is done; a lead or a cover takes the trick; the next line opens.
    bool EndMove(int seat) {
        GameTurn& turn = state().gameTurn;
        TurnPlayers& entry = *turn.Turn(seat);
        entry.isturn = false;
        if (!field().fieldlist[0].cardslist.empty()) {
            if (entry.turnevent == PlayerTurnEvent::Pass) {
                field().fieldlist[static_cast<size_t>(field().coverline)].MarkDrop();
            } else {
                field().throwline = static_cast<int>(field().fieldlist.size()) - 1;
                turn.playertrickindex = seat;
            }
        }
        players().MoveToNextPlayer();
        // Leaves before another line is added, so the trick ends without a new empty line on the
        // field.
        if (players().CheckMovePlayersIsEndTurn()) return true;
        if (!field().fieldlist[0].cardslist.empty()) {
            field().AddFieldlistLine();
            field().coverline = static_cast<int>(field().fieldlist.size()) - 1;
        }
        return false;
    }

    // endcircle, trick, dealcards and preturn.
    void EndTrick() {
        GameTurn& turn = state().gameTurn;
        const size_t holder = static_cast<size_t>(turn.playertrickindex);
        size_t onField = 0;
        for (const Cards& line : field().fieldlist) onField += line.cardslist.size();
        // Measured before collecting, because that step moves the cards out of the lines. The pile
        // must then have grown by exactly the number counted on the field.
        const size_t pileBefore = field().cardstricklist[holder].cardslist.size();

        cards().SetCardsToPlayerTrickFromFieldList();
        core().scoreController.CalculateScorePlayerTrick();
        EXPECT_EQ(field().cardstricklist[holder].cardslist.size(), pileBefore + onField);
        // The subscore is checked against the sum of prices over the whole pile, so it is a
        // running total and not the gain of this trick.
        int points = 0;
        for (const Card& card : field().cardstricklist[holder].cardslist) points += card.price;
        EXPECT_EQ(state().players.playerslist[holder].datagamescore.subscore, points);
        ExpectConserved("after collecting");

        // Has to be reset before the score is checked: if it reads firstturn afterwards, the deal
        // is over and nothing is refilled.
        turn.gameturnevent = GameTurnEvent::dealcards;
        core().scoreController.CheckConditionScorePlayers();
        players().SetTurnPlayerByTrick();
        players().DropEventPlayers();
        if (turn.gameturnevent == GameTurnEvent::firstturn) {
            over_ = true;
            return;
        }
        cards().GiveCardsToAll();
        cards().CheckTrump();
        players().SetTurntypePlayers();
        players().DropStatusPlayers();
        ExpectConserved("after the refill");
        turn.gameturnevent = GameTurnEvent::turnplayers;
        // A combination dealt in the refill makes its owner the leader at once, in place of the
        // player who took the trick. The turn types are therefore set a second time before the
        // combination is laid. It counts as that seat's move, and with two seats still to answer,
        // EndMove must not report the end of the trick.
        if (auto combo = core().logic.PlayerWithCombo()) {
            const int seat = combo->player->dataplayer.playerindex;
            turn.playerturnindex = seat;
            turn.playertrickindex = seat;
            players().SetTurntypePlayers();
            cards().SetThrowCardsByTurnType(*combo->player, combo->combocardslist);
            players().DropStatusPlayers();
            ExpectConserved("after a combination");
            EXPECT_FALSE(EndMove(seat));
        }
    }

    // Every one of the 36 cards lies in exactly one place; the trump refers to one of them.
    void ExpectConserved(const char* when) {
        SCOPED_TRACE(when);
        std::map<int, int> seen;
        auto count = [&](const Cards& pile) {
            for (const Card& card : pile.cardslist) ++seen[card.cardindex];
        };
        count(field().deck);
        count(field().beatoff);
        for (const auto* lists :
             {&field().cardshandlist, &field().cardstricklist, &field().fieldlist}) {
            for (const Cards& pile : *lists) count(pile);
        }
        // Both checks are needed. A lost card leaves 35 different numbers; a doubled card can
        // leave 36 and shows up in its count.
        EXPECT_EQ(seen.size(), 36u);
        for (const auto& [index, times] : seen) EXPECT_EQ(times, 1) << "card " << index;
        ASSERT_FALSE(field().trumplist.cardslist.empty());
        // The trump list is not counted as a place, since its card also lies in one of the others
        // and would be counted twice.
        EXPECT_EQ(seen.count(field().trumplist.cardslist[0].cardindex), 1u);
    }

    // Either one player took 31 points and won the deal, or nobody did and nothing counts.
    void ExpectResult() {
        const GameTurn& turn = state().gameTurn;
        int winners = 0;
        for (const Player& player : state().players.playerslist) {
            winners += player.datagamescore.score;
            EXPECT_EQ(player.datagamescore.subscore, 0);
        }
        if (turn.gameHistory.anyevent == GameHistoryEnyEvent::point31) {
            EXPECT_EQ(winners, 1);
            // Open set the rubber to 1. A deal won at 31 points moves it on to 2, while one
            // without a winner leaves it at 1.
            EXPECT_EQ(turn.rubber, 2);
        } else {
            EXPECT_EQ(turn.gameHistory.anyevent, GameHistoryEnyEvent::noscore);
            EXPECT_EQ(winners, 0);
            EXPECT_EQ(turn.rubber, 1);
        }
    }

    CoreController& core() { return world_.core(); }
    GameState& state() { return world_.state(); }
    CardsOnField& field() { return state().cardsonfield; }
    CardsController& cards() { return core().cardsController; }
    PlayersController& players() { return core().playersController; }

    TestWorld world_;
    bool over_ = false;
};

class RobotDealTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RobotDealTest, EveryCardStaysInOnePlaceThroughAWholeDeal) {
    RobotDeal(GetParam()).Run();
}

// Range leaves out its upper end, so the seeds are 1 to 30, one deal each.
INSTANTIATE_TEST_SUITE_P(Seeds, RobotDealTest, ::testing::Range<std::uint64_t>(1, 31));

}  // namespace
}  // namespace torva::test
