// The table's announcements, drawn headless: a combination played by the person or after a refill
// and a redeal each show a notice naming the player, and the combination label under a place
// never lies under a trick pile, for every table size at both window sizes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "core/NewGame.h"
#include "engine/Label.h"
#include "flow/ServerController.h"
#include "table/GUIField.h"
#include "table/GUIPlacePlayers.h"
#include "table/GuiCard.h"
#include "table/PlayerGUI.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/support/DrawSupport.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"

namespace torva::test {
namespace {

// Starts a Torva game of `seats` people on this screen, named "№1", "№2", ..., and waits for the
// first turn of the first deal.
void StartGame(GameWorld& game, int seats) {
    GameSetup setup;
    setup.mode = GameType::Friend;
    for (int seat = 0; seat < seats; ++seat) {
        setup.seats.push_back({PlayerType::Human, "№" + std::to_string(seat + 1)});
    }
    // A failed ASSERT here returns from this helper alone, not from the test that called it, so
    // callers look at HasFatalFailure() before they use the game.
    ASSERT_TRUE(NewGame(game.core()).Start(setup));
    game.server().ServerSendBegin();
    TableDriver table(game);
    ASSERT_TRUE(table.WaitForHumanTurn(60));
    ASSERT_EQ(game.core().gameState.players.Count(), seats);
}

// Gives `seat` a hand of one non-trump suit (Molodka) by swapping cards with the stock; with
// `shortOne` the hand's last card goes to the top of the stock instead, for the refill to bring.
void DealMolodka(CoreController& core, int seat, bool shortOne) {
    CardsOnField& field = core.gameState.cardsonfield;
    auto& hand = field.cardshandlist[static_cast<size_t>(seat)].cardslist;
    auto& deck = field.deck.cardslist;
    const int trump = core.cardsController.GetTrump().suit;
    // The starting candidate must already be a non-trump suit: 1 when trump is 0, otherwise 0. The
    // loop below then moves to whichever non-trump suit has the most cards in the stock, as each
    // off-suit card in the hand needs a replacement from there. With trump 2 and stock counts of
    // 5, 7 and 7 for suits 0, 1 and 3, it settles on 1, since a tie does not replace the earlier
    // suit.
    int suit = trump == 0 ? 1 : 0;
    auto inDeck = [&](int s) {
        // The stock's last card is left out of the count, and of the search below, so it keeps its
        // place. The range needs a stock that is not empty.
        return std::count_if(deck.begin(), deck.end() - 1,
                             [s](const Card& c) { return c.suit == s; });
    };
    for (int s = 0; s < 4; ++s) {
        if (s != trump && inDeck(s) > inDeck(suit)) suit = s;
    }
    // `card` refers into the hand, so the swap changes hand and stock together: no card is lost or
    // doubled and both sizes stay the same.
    for (Card& card : hand) {
        if (card.suit == suit) continue;
        auto other = std::find_if(deck.begin(), deck.end() - 1,
                                  [suit](const Card& c) { return c.suit == suit; });
        // Running out of the suit ends the helper with the hand partly swapped, so the caller must
        // stop too.
        ASSERT_NE(other, deck.end() - 1);
        std::swap(card, *other);
    }
    if (shortOne) {
        // The front of the list is the top of the stock. The card is copied there before it leaves
        // the hand, and by now it is of the chosen suit, so drawing it back completes the
        // combination.
        deck.insert(deck.begin(), hand.back());
        hand.pop_back();
    }
}

// The texts of the queued notices.
std::vector<std::string> Notices(GameWorld& game) {
    std::vector<std::string> texts;
    for (Node* view : game.popup().messagelist()) {
        // Nodes in the list without a PopupNotice component give null and are skipped.
        if (auto* notice = view->GetComponent<PopupNotice>()) texts.push_back(notice->text.text);
    }
    return texts;
}

// Compares whole texts, so the player's name and the punctuation must match as well.
bool Shows(GameWorld& game, const std::string& text) {
    const std::vector<std::string> texts = Notices(game);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string NameOf(GameWorld& game, int seat) {
    return game.core().gameState.players.At(seat)->dataplayer.playername;
}

// One announcement to provoke. `seat` counts from 0 while the names count from 1, so seat 2 is
// expected as "№3"; `picture` is the file name of the saved screenshot.
struct ComboCase {
    int language;
    int seat;
    bool refill;  // the combination arrives with the refill after a trick
    const char* expected;
    const char* picture;
};

class ComboNoticeTest : public ::testing::TestWithParam<ComboCase> {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        ASSERT_TRUE(app) << error;
    }
    // Advances the application in fixed steps of 1/30 second, without waiting in real time; 0.7
    // seconds is about 21 frames.
    void Settle(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) app->Frame(1.0f / 30);
    }

    // Declared before `app`, so it is destroyed after it: the application goes while its data
    // folder object still exists.
    TempFolder data{"torva-combo-notice"};
    std::unique_ptr<Application> app;
};

TEST_P(ComboNoticeTest, ACombinationShowsANoticeNamingItsHolder) {
    const ComboCase& c = GetParam();
    GameWorld& game = app->game();
    game.language().SetLanguage(c.language);
    StartGame(game, 3);
    if (HasFatalFailure()) return;
    // The expected texts have the seat's number written in, so the name must still belong to that
    // seat once the game has started.
    ASSERT_EQ(NameOf(game, c.seat), "№" + std::to_string(c.seat + 1));
    DealMolodka(game.core(), c.seat, c.refill);
    if (HasFatalFailure()) return;
    // The cards are already arranged, and the event chosen here decides where the turn resumes: at
    // dealcards for the hand left one card short, at preturn for the complete one. It must be set
    // before the turn is sent.
    game.core().gameState.gameTurn.gameturnevent =
        c.refill ? GameTurnEvent::dealcards : GameTurnEvent::preturn;
    game.server().ServerSendTurn();
    // Stops at the first frame that shows the notice, and gives up after 90 frames, or 3 seconds
    // of game time.
    for (int frame = 0; frame < 90 && !Shows(game, c.expected); ++frame) app->Frame(1.0f / 30);
    EXPECT_TRUE(Shows(game, c.expected))
        << "the notices: " << ::testing::PrintToString(Notices(game));
    EXPECT_EQ(game.core().gameState.gameTurn.playertrickindex, c.seat) << "the combination was led";
    // The loop above ends as soon as the text is queued; these further frames let the notice
    // develop before the picture is taken.
    Settle(0.7);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / c.picture).string()));
}

INSTANTIATE_TEST_SUITE_P(PlayedAndRefilled, ComboNoticeTest,
                         ::testing::Values(ComboCase{Language::kRussian, 0, false, "№1: Молодка!",
                                                     "combo-notice-ru.png"},
                                           ComboCase{Language::kEnglish, 1, true, "№2: Molodka!",
                                                     "combo-notice-en.png"},
                                           ComboCase{Language::kRussian, 2, true, "№3: Молодка!",
                                                     "combo-notice-refill-ru.png"}));

// Calls the table's ComboRedealt directly, without dealing a combination. Both languages run in
// one application, and since Shows() searches the whole queue, the first notice may still be there
// when the second is checked.
TEST(RedealNotice, NamesTheSeatThatHeldTheCombination) {
    TempFolder data{"torva-redeal-notice"};
    std::string error;
    auto app = OpenHeadlessApp(data, error);
    ASSERT_TRUE(app) << error;
    GameWorld& game = app->game();
    StartGame(game, 3);
    if (HasFatalFailure()) return;
    game.language().SetLanguage(Language::kRussian);
    game.table().ComboRedealt(2, GameHistoryEnyEvent::molodka);
    EXPECT_TRUE(Shows(game, "Пересдача: комбинация у №3"))
        << ::testing::PrintToString(Notices(game));
    game.language().SetLanguage(Language::kEnglish);
    game.table().ComboRedealt(1, GameHistoryEnyEvent::torva);
    EXPECT_TRUE(Shows(game, "Redeal: №2 held a combination"));
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one spanning
// 0 to 10 and another starting at 10 are clear of each other.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct TableCase {
    int seats;
    int width;
    int height;
};

class LabelAndPileTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(LabelAndPileTest, TheCombinationLabelLiesClearOfEveryTrickPile) {
    const TableCase& c = GetParam();
    TempFolder data{"torva-label-pile"};
    std::string error;
    auto app = OpenHeadlessApp(data, error, c.width, c.height);
    ASSERT_TRUE(app) << error;
    GameWorld& game = app->game();
    StartGame(game, c.seats);
    if (HasFatalFailure()) return;
    // Every seat has taken a trick (the stock of six seats holds two cards each) and announces a
    // combination.
    GameState& state = game.core().gameState;
    CardsOnField& field = state.cardsonfield;
    for (int seat = 0; seat < c.seats; ++seat) {
        auto& trick = field.cardstricklist[static_cast<size_t>(seat)].cardslist;
        // Up to two cards move from the top of the stock, but its last card stays. With 12 cards
        // and six seats, the first five take ten and the sixth gets one, which is still enough for
        // a pile.
        for (int i = 0; i < 2 && field.deck.cardslist.size() > 1; ++i) {
            trick.push_back(field.deck.cardslist.front());
            field.deck.cardslist.erase(field.deck.cardslist.begin());
        }
        state.players.playerslist[static_cast<size_t>(seat)].datagamescore.messageevent =
            GameHistoryEnyEvent::fourforehead;
    }
    // An empty pile would give the innermost loop below nothing to compare, and the test would
    // pass without checking it.
    for (const Cards& trick : field.cardstricklist) ASSERT_FALSE(trick.cardslist.empty());
    // The state was edited directly, so the table is told to take up the new piles and
    // announcements; the 60 frames that follow give the views 2 seconds to reach their places
    // before they are measured.
    game.table().UpdateGameGUI();
    game.table().UpdatePlayers();
    for (int frame = 0; frame < 60; ++frame) app->Frame(1.0f / 30);
    // Seats and window size are part of the file name, so the ten cases do not overwrite one
    // another's pictures.
    EXPECT_TRUE(app->painter().SavePng(
        (ArtefactFolder() / ("combo-label-piles-" + std::to_string(c.seats) + "-" +
                             std::to_string(c.width) + "x" + std::to_string(c.height) + ".png"))
            .string()));
    for (int seat = 0; seat < c.seats; ++seat) {
        const PlayerGUI* place = game.table().places().GetPlayerGui(seat);
        ASSERT_NE(place, nullptr);
        // A hidden label would make the comparisons below meaningless, so it must be showing
        // first.
        ASSERT_TRUE(place->fastmessagebg.activeInHierarchy()) << "seat " << seat;
        const Rect label = place->fastmessagebg.WorldBounds();
        EXPECT_GE(label.y, 0) << "the label of seat " << seat << " is on screen";
        // A label is compared with the piles of all seats, its own included, because a neighbour's
        // pile can cover it too.
        for (int owner = 0; owner < c.seats; ++owner) {
            for (const Card& card : field.cardstricklist[static_cast<size_t>(owner)].cardslist) {
                const GuiCard* view = game.table().field().GetGuiCard(card);
                ASSERT_NE(view, nullptr);
                EXPECT_FALSE(Overlap(label, view->WorldBounds()))
                    << "label of seat " << seat << " under the pile of seat " << owner;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, LabelAndPileTest,
                         ::testing::Values(TableCase{2, 720, 1280}, TableCase{3, 720, 1280},
                                           TableCase{4, 720, 1280}, TableCase{5, 720, 1280},
                                           TableCase{6, 720, 1280}, TableCase{2, 480, 800},
                                           TableCase{3, 480, 800}, TableCase{4, 480, 800},
                                           TableCase{5, 480, 800}, TableCase{6, 480, 800}));

}  // namespace
}  // namespace torva::test
