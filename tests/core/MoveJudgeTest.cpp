// The move judge on positions of real three-seat games of both variants: a lead, a cover, a pass
// and a forced pass made as a client makes them are accepted as the state the rules give; a table
// of forged steps is refused, the stored state untouched.
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/MoveJudge.h"
#include "core/NewGame.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "core/StateValidator.h"
#include "engine/Json.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

constexpr int kSeats = 3;

// Every place of the state where a card may lie.
std::vector<Cards*> AllPiles(CardsOnField& field) {
    // The pointers lead into the given field, so they hold only as long as its lists are not
    // resized.
    std::vector<Cards*> piles{&field.deck, &field.beatoff, &field.trumplist};
    for (auto* list : {&field.fieldlist, &field.cardshandlist, &field.cardstricklist}) {
        for (Cards& pile : *list) piles.push_back(&pile);
    }
    return piles;
}

// Exchanges two cards wherever they lie: the state stays one that a shuffle could have dealt.
void SwapCards(GameState& state, const Card a, const Card b) {
    // Both cards are taken by value on purpose: GiveHand passes an element of the very hand this
    // loop overwrites, and a reference to it would turn into the other card halfway. The trump
    // list is walked too, so a card listed there and in the deck changes in both. Swapping a card
    // with itself changes nothing.
    for (Cards* pile : AllPiles(state.cardsonfield)) {
        for (Card& card : pile->cardslist) {
            if (card.cardindex == a.cardindex) {
                card = b;
            } else if (card.cardindex == b.cardindex) {
                // The else matters: without it a card just turned into b would be turned back into
                // a at once.
                card = a;
            }
        }
    }
}

// A game played by the rules to its first open turn, on a world of its own.
class Game {
public:
    // Deals a three-seat game and runs its automatic stages until a seat has to act. A failure on
    // the way is not reported here but kept for Ready, which the fixture asserts before it uses
    // the game.
    explicit Game(GameName variant) {
        GameSetup setup;
        setup.variant = variant;
        for (int seat = 0; seat < kSeats; ++seat) {
            setup.seats.push_back({PlayerType::Human, "P" + std::to_string(seat)});
        }
        ready_ = NewGame(world_.core()).Start(setup);
        StageRules rules(world_.core());
        // The bound of ten steps ends the loop even if the stages never reach an open turn; the
        // stage check after it then marks the game as not ready.
        for (int step = 0; ready_ && step < 10 && StageRules::IsAutomatic(Stage()); ++step) {
            rules.RunStage();
        }
        ready_ = ready_ && Stage() == GameTurnEvent::turnplayers;
        // Gives the game a fixed step index to start from; Reach counts it on by one after an
        // accepted lead.
        state().gameTurn.gameturnindex = 4;
        // Strikes the trump suits from the four. With a trump of suit 2 the list becomes {0, 1,
        // 3}, so Plain(0, ...) is of suit 0 and Plain(1, ...) of suit 1.
        for (const Card& trump : state().cardsonfield.trumplist.cardslist) {
            std::erase(plain_, trump.suit);
        }
    }

    // Two plain suits must remain, because Plain is asked for the first and the second.
    bool Ready() const { return ready_ && plain_.size() >= 2; }
    GameState& state() { return world_.state(); }
    GameTurnEvent Stage() { return state().gameTurn.gameturnevent; }
    int Mover() { return state().gameTurn.playerturnindex; }
    int HandSize() { return state().gameSettings.maxcardsinhand; }
    // A card of the first (0) or second (1) suit that is no trump.
    Card Plain(int which, int face) const { return MakeCard(plain_.at(which), face); }

    // Gives `seat` the first hand-size cards of `cards` in place of the ones it holds.
    void GiveHand(int seat, const std::vector<Card>& cards) {
        // Puts the wanted cards in place one by one by swapping, so no card is lost or doubled and
        // the other piles keep their sizes. A hand [a, b] that should be [b, a] is right after the
        // first pass, and the second swaps a with itself. The wanted cards must differ from each
        // other, and there must be at least as many as the hand size.
        for (int i = 0; i < HandSize(); ++i) {
            const Cards* hand = state().cardsonfield.Hand(seat);
            ASSERT_NE(hand, nullptr);
            ASSERT_LT(i, static_cast<int>(cards.size()));
            SwapCards(state(), hand->cardslist.at(static_cast<size_t>(i)),
                      cards[static_cast<size_t>(i)]);
        }
    }

private:
    TestWorld world_{7};
    bool ready_ = false;
    // Starts with the four suits; the constructor takes out those of the trumps.
    std::vector<int> plain_{0, 1, 2, 3};
};

// A move as the client makes it: its own world's whole state after the move, and what it sends.
struct Move {
    // The state with real cards, which the judge's result is compared with.
    GameState full;
    // The same state as the moving seat sees it, with placeholders for what is hidden; this is
    // what the judge gets.
    GameState sent;
};

// The client's side: its world holds the stored state and plays the move through the rules.
class Client {
public:
    GameState& Take(const GameState& stored) {
        // Copies the stored state in, so what the client does never reaches the original. The
        // returned reference is the client's own state, which forged steps change before they play
        // on.
        world_.state() = stored;
        return world_.state();
    }
    CoreController& core() { return world_.core(); }
    // Looked up anew at each call from the turn index, so it names another seat as soon as that
    // index changes. Entry follows it in the same way.
    Player& Mover() { return *world_.state().players.At(world_.state().gameTurn.playerturnindex); }
    TurnPlayers& Entry() { return *world_.state().gameTurn.Turn(Mover().dataplayer.playerindex); }

    // Lays the cards one at a time, each one the rules offer at that moment.
    bool LayCandidates(const std::vector<Card>& cards) {
        // The offer is asked for again before each card, since it may change with what already
        // lies on the table. On a card that is not offered it stops with false, and the cards laid
        // before it stay laid.
        for (const Card& card : cards) {
            const std::vector<Card> offered = core().logic.GetThrowCardsByTurnType(Mover());
            const bool found = std::any_of(offered.begin(), offered.end(),
                                           [&](const Card& c) { return c.SameCard(card); });
            if (!found) return false;
            core().cardsController.SetThrowCardsByTurnType(Mover(), {card});
        }
        return true;
    }
    // Lays the cards without asking the rules, as a forged client would.
    void LayAnyway(const std::vector<Card>& cards, bool onCover) {
        // The line is picked by the state's own indexes: the cover line for an answer, the throw
        // line for a lead.
        CardsOnField& field = world_.state().cardsonfield;
        core().cardsController.ThrowCardByIndexLine(cards,
                                                    onCover ? field.coverline : field.throwline);
    }
    Move End() {
        // The seat is read before EndMove, which passes the turn on; read afterwards, the view
        // would be made for the wrong seat.
        const int seat = Mover().dataplayer.playerindex;
        StageRules(core()).EndMove();
        return {world_.state(), SeatView::Of(world_.state(), seat)};
    }

    Move Lead(const GameState& stored, const std::vector<Card>& cards) {
        Take(stored);
        // EXPECT and not ASSERT, here and in the methods below: a fatal assertion returns without
        // a value, so it only compiles in a void function.
        EXPECT_TRUE(LayCandidates(cards));
        return End();
    }
    // Covers with the lowest (or the highest) card offered each time, as many as the lead holds.
    Move Cover(const GameState& stored, bool highestFirst = false) {
        Take(stored);
        // Counted once before the first cover is laid, so a lead of two cards gives exactly two
        // rounds.
        const size_t led = core().cardsController.GetThrowline().size();
        for (size_t i = 0; i < led; ++i) {
            const auto offered = core().logic.GetThrowCardsByTurnType(Mover());
            EXPECT_FALSE(offered.empty());
            // front and back of an empty vector are undefined, so the loop must stop here after
            // the failure is noted.
            if (offered.empty()) break;
            const Card card = highestFirst ? offered.back() : offered.front();
            core().cardsController.SetThrowCardsByTurnType(Mover(), {card});
        }
        return End();
    }
    // The move a person would make: a cover when the rules offer one, else the forced pass.
    Move Answer(const GameState& stored) {
        // The state is loaded just to ask what can be played; Cover and Pass load it again and
        // start from the same position.
        Take(stored);
        const bool covers = !core().logic.GetThrowCardsByTurnType(Mover()).empty();
        return covers ? Cover(stored) : Pass(stored, true);
    }
    // The Pass button (or the rules' forced pass) and then the Discard button.
    Move Pass(const GameState& stored, bool forced) {
        Take(stored);
        if (forced) {
            // Here the rules themselves have to mark the pass, and the check after it fails if the
            // seat did have something to play.
            StageRules(core()).ForcePassIfNothingToPlay(Mover().dataplayer.playerindex);
            EXPECT_EQ(Entry().turnevent, PlayerTurnEvent::Pass);
        } else {
            // A voluntary pass proves something only if the seat could have covered.
            EXPECT_FALSE(core().logic.GetThrowCardsByTurnType(Mover()).empty());
            Entry().turnevent = PlayerTurnEvent::Pass;
        }
        // In both branches the entry stands at Pass before the discards are picked and laid.
        core().cardsController.SetThrowCardsByTurnType(
            Mover(), core().cardsController.DropPureCards(Mover()));
        return End();
    }

private:
    TestWorld world_{11};
};

// The positions the tests start from.
enum class Position { Lead, Cover, CoverOfTwo, NothingToCover };

// Each test runs once per game variant. Reach builds a known position, the client plays a move
// from it in a world of its own, and the judge gets the stored state and the sent view. The three
// worlds are separate, so agreement between client and judge cannot come from shared state.
class MoveJudgeTest : public ::testing::TestWithParam<GameName> {
protected:
    // Sets up `position` on the game; the stored state is then `game().state()`.
    void Reach(Position position) {
        ASSERT_TRUE(game().Ready());
        // The seat on turn leads, and the other two follow in order round the table: leader 2
        // gives coverer 0 and third 1.
        leader = game().Mover();
        coverer = (leader + 1) % kSeats;
        third = (leader + 2) % kSeats;
        const auto p = [&](int which, int face) { return game().Plain(which, face); };
        // Two cards of the first plain suit allow a lead of one or of two, and the 7 of the second
        // suit serves for a lead of mixed suits. The cards the tests lay stand first in each list,
        // since GiveHand takes only as many as a hand holds.
        game().GiveHand(leader, {p(0, 9), p(0, 8), p(1, 7), p(1, 11)});
        if (position == Position::NothingToCover) {
            // Against the led 9 of the first suit: 6 and 7 are too low, and the other two are of
            // the second suit, which is no trump. None of them covers.
            game().GiveHand(coverer, {p(0, 6), p(1, 8), p(1, 6), p(0, 7)});
        } else if (position == Position::CoverOfTwo) {
            // 12 and 13 of the led suit cover both the 9 and the 8. The coverer's lists share no
            // card with the leader's, so giving this hand does not disturb the one given before.
            game().GiveHand(coverer, {p(0, 12), p(0, 13), p(1, 8), p(0, 6)});
        } else {
            // The 12 covers the 9, while the 6 is too low and the 8 is of another suit; the forged
            // covers below use those two.
            game().GiveHand(coverer, {p(0, 12), p(0, 6), p(1, 8), p(0, 13)});
        }
        ASSERT_TRUE(StateValidator::IsPlayable(game().state()));
        if (position == Position::Lead) return;
        const std::vector<Card> lead = position == Position::CoverOfTwo
                                           ? std::vector<Card>{p(0, 9), p(0, 8)}
                                           : std::vector<Card>{p(0, 9)};
        // The lead goes through the client and the judge like the moves under test, so the
        // position for a cover is one the judge itself has accepted.
        const Move move = client.Lead(game().state(), lead);
        const auto after = judge.Judge(game().state(), move.sent, leader);
        ASSERT_TRUE(after.has_value());
        game().state() = *after;
        // The judge's result is counted on by hand here, so the next move starts from a new step
        // index.
        ++game().state().gameTurn.gameturnindex;
        ASSERT_EQ(game().Mover(), coverer);
    }

    // The judge accepts the client's move and gives the very state the client's rules gave.
    void ExpectAccepted(const Move& move, int seat) {
        std::string why;
        // The sent view hides cards, yet the result is compared with the client's whole state, so
        // the judge must have worked from the stored cards. Comparing JSON text covers the piles,
        // the turn and the players in one check.
        const auto judged = judge.Judge(game().state(), move.sent, seat, &why);
        ASSERT_TRUE(judged.has_value()) << why;
        EXPECT_EQ(json::Write(*judged), json::Write(move.full));
    }

    Game& game() { return *game_; }
    // Replaces the game only; the client and the judge are used again. Reach must follow, since it
    // sets the seats and hands for the new game.
    void Restart() { game_ = std::make_unique<Game>(GetParam()); }

    std::unique_ptr<Game> game_ = std::make_unique<Game>(GetParam());
    Client client;
    // Must stand before the judge, which is built on this world's core: members are initialised in
    // the order they are declared.
    TestWorld judgeWorld{3};
    MoveJudge judge{judgeWorld.core()};
    int leader = -1;
    int coverer = -1;
    int third = -1;
};

TEST_P(MoveJudgeTest, LeadsOfOneSuitAreAccepted) {
    Reach(Position::Lead);
    // The pair is laid as 8, 9 although the hand holds 9, 8, so the order in the hand does not
    // matter.
    const std::vector<std::vector<Card>> leads = {
        {game().Plain(0, 9)}, {game().Plain(1, 7)}, {game().Plain(0, 8), game().Plain(0, 9)}};
    for (const auto& lead : leads) {
        SCOPED_TRACE(CardsText(lead));
        // The stored state is never advanced in this loop, so the three leads start from the same
        // position.
        const Move move = client.Lead(game().state(), lead);
        ExpectAccepted(move, leader);
        EXPECT_EQ(move.full.gameTurn.playerturnindex, coverer);
    }
}

TEST_P(MoveJudgeTest, WholeCoversLaidInAnyOrderArePassedOnToTheNextSeat) {
    for (const Position position : {Position::Cover, Position::CoverOfTwo}) {
        for (const bool highestFirst : {false, true}) {
            SCOPED_TRACE(highestFirst);
            // Needed on each round: Reach takes the seat on turn as the leader, and after the
            // previous round that seat would be the old coverer.
            Restart();
            Reach(position);
            const Move move = client.Cover(game().state(), highestFirst);
            ExpectAccepted(move, coverer);
            // A whole cover takes the trick over from the leader, and the turn goes on to the
            // third seat.
            EXPECT_EQ(move.full.gameTurn.playertrickindex, coverer);
            EXPECT_EQ(move.full.gameTurn.playerturnindex, third);
        }
    }
}

TEST_P(MoveJudgeTest, TheLastMoveOfTheCircleEndsIt) {
    Reach(Position::Cover);
    // The coverer passes although it could cover, which leaves just the third seat to act.
    const auto passed =
        judge.Judge(game().state(), client.Pass(game().state(), false).sent, coverer);
    ASSERT_TRUE(passed.has_value());
    game().state() = *passed;
    // The third hand was not set up but comes from the deal, so Answer lets the rules decide
    // between a cover and a forced pass. The circle has to end either way.
    const Move last = client.Answer(game().state());
    ExpectAccepted(last, third);
    EXPECT_EQ(last.full.gameTurn.gameturnevent, GameTurnEvent::endcircle);
}

TEST_P(MoveJudgeTest, WhatTheServerOwnsIsNeitherJudgedNorTaken) {
    Reach(Position::Cover);
    const Move move = client.Cover(game().state());
    GameState sent = move.sent;
    // The forged fields lie outside the move itself. The step must still be accepted, and its
    // result must equal the honest one, which shows that none of these values got through.
    sent.players.playerslist[0].dataplayer.playername = "forged";
    sent.players.playerslist[1].netdatalogin.netindex = "forged";
    sent.gameTurn.gameMessage.text = "forged";
    sent.gameTurn.timestreamsecond = 99999;
    sent.gameTurn.gameHistory.card = 5;
    const auto judged = judge.Judge(game().state(), sent, coverer);
    ASSERT_TRUE(judged.has_value());
    EXPECT_EQ(json::Write(*judged), json::Write(move.full));
}

// The stored position itself allows no move of the seat: the legal step of a moment before is
// refused.
TEST_P(MoveJudgeTest, NoMoveIsJudgedWhereNoTurnIsOpen) {
    const std::vector<std::pair<const char*, std::function<void(GameState&, int)>>> cases = {
        {"a finished game", [](GameState& s, int) { s.gameTurn.gameFinishStatus.finishgame = 2; }},
        {"an automatic stage",
         [](GameState& s, int) { s.gameTurn.gameturnevent = GameTurnEvent::endcircle; }},
        {"a seat that left",
         [](GameState& s, int seat) {
             s.players.playerslist.at(static_cast<size_t>(seat)).netdatalogin.status =
                 PlayerNetStatus::leftgame;
         }},
        {"a seat out of the game",
         [](GameState& s, int seat) {
             s.players.playerslist.at(static_cast<size_t>(seat)).datagamescore.resultat =
                 ScoreResultat::outgame;
         }},
        {"a seat whose record names another",
         [](GameState& s, int seat) {
             // The record at this place now carries the next seat's index, so the place and the
             // record disagree.
             s.players.playerslist.at(static_cast<size_t>(seat)).dataplayer.playerindex = seat + 1;
         }},
        {"a state play cannot reach",
         [](GameState& s, int) {
             // The front card of the deck now lies in it twice.
             s.cardsonfield.deck.cardslist.push_back(s.cardsonfield.deck.cardslist.front());
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        Restart();
        Reach(Position::Cover);
        // The move is made on the position before it is spoiled, so the step is a legal one and
        // the refusal can only come from the stored state.
        const Move move = client.Cover(game().state());
        GameState stored = game().state();
        spoil(stored, coverer);
        std::string why;
        EXPECT_FALSE(judge.Judge(stored, move.sent, coverer, &why).has_value());
        EXPECT_FALSE(why.empty());
    }
}

TEST_P(MoveJudgeTest, VoluntaryAndForcedPassesAreAccepted) {
    for (const Position position : {Position::Cover, Position::NothingToCover}) {
        Restart();
        Reach(position);
        // The first position passes by choice, the second because none of the cards can cover.
        const Move move = client.Pass(game().state(), position == Position::NothingToCover);
        ExpectAccepted(move, coverer);
        const CardsOnField& field = move.full.cardsonfield;
        EXPECT_NE(field.fieldlist.at(1).flag, 0);  // laid face down
        // Unlike a cover, a pass leaves the trick with the leader.
        EXPECT_EQ(move.full.gameTurn.playertrickindex, leader);
    }
}

TEST_P(MoveJudgeTest, AnAcceptedStepSentAgainIsRefused) {
    Reach(Position::Cover);
    const Move move = client.Cover(game().state());
    const auto judged = judge.Judge(game().state(), move.sent, coverer);
    ASSERT_TRUE(judged.has_value());
    // The accepted step becomes the stored state and the index is counted on, as after a real
    // move. The old step then fits neither the turn nor the index.
    GameState next = *judged;
    ++next.gameTurn.gameturnindex;
    EXPECT_FALSE(judge.Judge(next, move.sent, coverer).has_value());
}

// One forged step: the position it is sent from and how the sender makes it.
struct Forgery {
    const char* name;
    Position from;
    // The seat comes in as the one on turn, and the row may change it to choose who sends the
    // step.
    std::function<GameState(int& seat)> make;
};

TEST_P(MoveJudgeTest, ForgedStepsAreRefusedAndChangeNothing) {
    // Asks for the current game at each call. The rows below are built before a game is set up for
    // them and run after Restart and Reach, so a reference to one game kept here would dangle.
    const auto p = [&](int which, int face) { return game().Plain(which, face); };
    // The sender's own legal move from the position, to be tampered with.
    const auto legal = [&](Position from) {
        if (from == Position::Lead) return client.Lead(game().state(), {p(0, 9)}).sent;
        return client.Cover(game().state()).sent;
    };
    // Wraps a single change to an otherwise legal step, so that this change alone is the ground
    // for the refusal. The captures are copies because the returned lambda outlives this call's
    // parameters.
    const auto legalAnd = [&](Position from, std::function<void(GameState&)> change) {
        return [=, this](int&) {
            GameState sent = legal(from);
            change(sent);
            return sent;
        };
    };
    const auto handOf = [&](GameState& state, int seat) -> std::vector<Card>& {
        return state.cardsonfield.cardshandlist.at(static_cast<size_t>(seat)).cardslist;
    };
    // Read from the stored game, where the real card lies, and not from a view that hides it.
    const auto thirdsCard = [&] { return handOf(game().state(), third).front(); };

    const std::vector<Forgery> forgeries = {
        {"a lead of a card from another hand", Position::Lead,
         [&](int&) {
             client.Take(game().state());
             client.LayAnyway({thirdsCard()}, false);
             return client.End().sent;
         }},
        {"a hand that took a card from another hand", Position::Lead,
         [&](int&) {
             // The lead itself is offered by the rules; what is forged is the hands, one card
             // larger for the leader and one smaller for the third seat.
             GameState& state = client.Take(game().state());
             const Card taken = thirdsCard();
             handOf(state, leader).push_back(taken);
             std::erase_if(handOf(state, third), [&](const Card& c) { return c.SameCard(taken); });
             EXPECT_TRUE(client.LayCandidates({p(0, 9)}));
             return client.End().sent;
         }},
        {"a lead of two suits", Position::Lead,
         [&](int&) {
             // Both cards are in the leader's hand, so only the mix of suits is wrong.
             client.Take(game().state());
             client.LayAnyway({p(0, 9), p(1, 7)}, false);
             return client.End().sent;
         }},
        {"a pass in a lead", Position::Lead,
         [&](int&) {
             // The card laid is a legal lead; only the mark of a pass is wrong, for a leader has
             // nothing to pass on.
             client.Take(game().state());
             client.Entry().turnevent = PlayerTurnEvent::Pass;
             EXPECT_TRUE(client.LayCandidates({p(0, 9)}));
             return client.End().sent;
         }},
        {"a cover with a lower card", Position::Cover,
         [&](int&) {
             // A 6 laid on a 9 of the same suit.
             client.Take(game().state());
             client.LayAnyway({p(0, 6)}, true);
             return client.End().sent;
         }},
        {"a cover of another suit without a trump", Position::Cover,
         [&](int&) {
             // An 8 of the second plain suit on a 9 of the first: neither the led suit nor a
             // trump.
             client.Take(game().state());
             client.LayAnyway({p(1, 8)}, true);
             return client.End().sent;
         }},
        {"a partial cover", Position::CoverOfTwo,
         [&](int&) {
             // The 12 is a fair cover for one card, but the lead holds two.
             client.Take(game().state());
             EXPECT_TRUE(client.LayCandidates({p(0, 12)}));
             return client.End().sent;
         }},
        {"a pass of more cards than the lead lacks", Position::Cover,
         [&](int&) {
             // The lead is a single card, so a pass may lay one; here two from the own hand are
             // laid.
             client.Take(game().state());
             client.Entry().turnevent = PlayerTurnEvent::Pass;
             client.LayAnyway({p(0, 6), p(1, 8)}, true);
             return client.End().sent;
         }},
        {"a pass out of turn", Position::Cover,
         [&](int& seat) {
             GameState& state = client.Take(game().state());
             seat = third;
             // Moving the turn index makes Mover and Entry mean the third seat, so the pass is
             // built properly for a seat that is not on turn in the stored state.
             state.gameTurn.playerturnindex = third;
             client.Entry().turnevent = PlayerTurnEvent::Pass;
             client.core().cardsController.SetThrowCardsByTurnType(
                 client.Mover(), client.core().cardsController.DropPureCards(client.Mover()));
             return client.End().sent;
         }},
        {"a legal step sent for another seat", Position::Cover,
         [&](int& seat) {
             // The cover is the coverer's own and sound; just the sender named to the judge is
             // another seat.
             seat = third;
             return legal(Position::Cover);
         }},
        {"a changed score", Position::Lead,
         legalAnd(Position::Lead,
                  [](GameState& s) { s.players.playerslist[0].datagamescore.score += 10; })},
        {"a changed subscore", Position::Cover,
         legalAnd(Position::Cover,
                  [](GameState& s) { s.players.playerslist[2].datagamescore.subscore += 5; })},
        {"a finished game", Position::Cover,
         legalAnd(Position::Cover,
                  [](GameState& s) { s.gameTurn.gameFinishStatus.finishgame = 1; })},
        {"a changed setting", Position::Lead,
         legalAnd(Position::Lead, [](GameState& s) { s.gameSettings.indextimerstarted = 5; })},
        {"a reordered deck of real cards", Position::Lead,
         legalAnd(Position::Lead,
                  [&](GameState& s) {
                      // The real cards are taken from the stored state and turned round, since the
                      // sent view is made to hide what the seat may not see.
                      s.cardsonfield.deck = game().state().cardsonfield.deck;
                      std::reverse(s.cardsonfield.deck.cardslist.begin(),
                                   s.cardsonfield.deck.cardslist.end());
                  })},
        {"a second trump", Position::Lead,
         legalAnd(Position::Lead,
                  [&](GameState& s) { s.cardsonfield.trumplist.cardslist.push_back(p(0, 8)); })},
        {"a stale step index", Position::Cover,
         legalAnd(Position::Cover, [](GameState& s) { --s.gameTurn.gameturnindex; })},
        {"a placeholder in the own hand", Position::Lead,
         legalAnd(Position::Lead, [&](GameState& s) { handOf(s, leader).front() = kHiddenCard; })},
        {"a placeholder on a face-up line", Position::Cover,
         legalAnd(
             Position::Cover,
             [](GameState& s) { s.cardsonfield.fieldlist.at(0).cardslist.front() = kHiddenCard; })},
        {"a card both in the hand and on the table", Position::Lead,
         legalAnd(Position::Lead, [&](GameState& s) { handOf(s, leader).push_back(p(0, 9)); })},
        {"a throw line out of range", Position::Cover,
         legalAnd(Position::Cover, [](GameState& s) { s.cardsonfield.throwline = 1000000; })},
        {"no hands at all", Position::Cover,
         legalAnd(Position::Cover, [](GameState& s) { s.cardsonfield.cardshandlist.clear(); })},
        {"no turn entries", Position::Lead,
         legalAnd(Position::Lead, [](GameState& s) { s.gameTurn.turnPlayers.clear(); })},
        {"a seat out of range", Position::Lead,
         [&](int& seat) {
             seat = 1000;
             return legal(Position::Lead);
         }},
        {"a negative seat", Position::Lead,
         [&](int& seat) {
             seat = -1;
             return legal(Position::Lead);
         }},
    };
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.name);
        // A new game for each row, so that one forgery cannot leave traces in the next.
        Restart();
        Reach(forgery.from);
        // Taken after Reach, so the comparison at the end measures the judgement alone.
        const std::string before = json::Write(game().state());
        int seat = game().Mover();
        const GameState sent = forgery.make(seat);
        std::string why;
        EXPECT_FALSE(judge.Judge(game().state(), sent, seat, &why).has_value());
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(json::Write(game().state()), before);
    }
}

// Hostile values anywhere in the sent step: the judge neither crashes nor loops, and whatever it
// accepts is the legal move's own result.
TEST_P(MoveJudgeTest, AnyTamperedValueIsRefusedOrChangesNothingJudged) {
    Reach(Position::CoverOfTwo);
    const Move move = client.Cover(game().state());
    const std::string expected = json::Write(move.full);
    // A fixed seed for a generator whose output the standard defines, so a failing round comes
    // back on each run.
    std::mt19937 draw(5);
    // Small values hit real seats, lines and events, sometimes the very value that stood there;
    // the others lie far outside, up to the limits of int.
    const auto any = [&] {
        const int values[] = {-1, 0, 1, 2, 3, 1000, INT_MIN, INT_MAX};
        return values[draw() % std::size(values)];
    };
    // Null for an empty list. An earlier change in the same round may have cut a list down to
    // nothing, so the callers test the pointer first.
    const auto pick = [&](auto& list) -> decltype(&list[0]) {
        return list.empty() ? nullptr : &list[draw() % list.size()];
    };
    const std::vector<std::function<void(GameState&)>> tamperings = {
        [&](GameState& s) { s.cardsonfield.throwline = any(); },
        [&](GameState& s) { s.cardsonfield.coverline = any(); },
        [&](GameState& s) { s.gameTurn.playerturnindex = any(); },
        [&](GameState& s) { s.gameTurn.playertrickindex = any(); },
        [&](GameState& s) { s.gameTurn.gameturnevent = static_cast<GameTurnEvent>(any()); },
        [&](GameState& s) {
            if (TurnPlayers* e = pick(s.gameTurn.turnPlayers))
                e->turnevent = PlayerTurnEvent{any()};
        },
        [&](GameState& s) {
            if (TurnPlayers* e = pick(s.gameTurn.turnPlayers)) e->turntype = PlayerTurnType{any()};
        },
        [&](GameState& s) {
            if (Cards* pile = pick(s.cardsonfield.cardshandlist)) {
                if (Card* card = pick(pile->cardslist)) card->cardindex = any();
            }
        },
        [&](GameState& s) {
            if (Cards* line = pick(s.cardsonfield.fieldlist)) line->flag = any();
        },
        [&](GameState& s) { s.cardsonfield.fieldlist.resize(draw() % 5); },
        [&](GameState& s) { s.cardsonfield.cardshandlist.resize(draw() % 5); },
        [&](GameState& s) { s.gameTurn.turnPlayers.resize(draw() % 5); },
        [&](GameState& s) { s.players.playerslist.resize(draw() % 5); },
        [&](GameState& s) {
            if (Cards* pile = pick(s.cardsonfield.cardshandlist))
                pile->cardslist.push_back(Card{any(), any(), any(), any()});
        },
        [&](GameState& s) { s.gameTurn.gameMessage.text = "forged"; },  // not judged
    };
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        // Starts from the untouched legal step each round, so changes do not pile up from round to
        // round.
        GameState sent = move.sent;
        // One, two or three changes in turn: rounds 0, 1 and 2 make 1, 2 and 3, and round 3 makes
        // 1 again.
        for (int change = 0; change < 1 + round % 3; ++change) {
            tamperings[draw() % tamperings.size()](sent);
        }
        const auto judged = judge.Judge(game().state(), sent, coverer);
        if (judged) {
            ++accepted;
            // An accepted step must give exactly the legal result, so a tampered value is either
            // refused or without effect.
            EXPECT_EQ(json::Write(*judged), expected);
        }
    }
    // Some tamperings leave the step legal (a value set to what it was, the chat line).
    EXPECT_GT(accepted, 0);
}

// The last argument names the two runs, so a failure shows the variant instead of a bare number.
INSTANTIATE_TEST_SUITE_P(BothVariants, MoveJudgeTest,
                         ::testing::Values(GameName::Torva, GameName::Krevel),
                         [](const auto& variant) {
                             return variant.param == GameName::Torva ? "Torva" : "Krevel";
                         });

}  // namespace
}  // namespace torva::test
