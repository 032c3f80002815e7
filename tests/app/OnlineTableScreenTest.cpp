// An online table drawn headless from the seat's views the game server sends: mid-deal, the other
// seats' fans and the stock lie face down in their right counts with the cards this client
// imagines there, the own hand and the led cards face up; a card an opponent plays then leaves
// that opponent's fan, whichever card this client had imagined there. Saved for people to look at.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "core/SeatView.h"
#include "engine/Label.h"
#include "flow/ServerController.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"
#include "tests/app/HeadlessApp.h"
#include "tests/support/DrawSupport.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

class OnlineTableScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        ASSERT_TRUE(app) << error;
        ASSERT_TRUE(PlayToMidTrick(truthWorld.core(), 3));
        GameState& truth = truthWorld.state();
        truth.gameSettings.indexgametype = GameType::Net;
        const char* names[] = {"Ada", "Boris", "Clara"};
        for (int seat = 0; seat < 3; ++seat) {
            Player& player = truth.players.playerslist[static_cast<size_t>(seat)];
            player.dataplayer.playertype = PlayerType::Online;
            player.dataplayer.playername = names[seat];
            player.netdatalogin.netindex = std::to_string(501 + seat);
        }
        truth.gameTurn.netindex = "7";
        truth.gameTurn.gameturnindex = 5;
        // The local seat is not the one to move: its view shows another seat's move next.
        seat_ = (truth.gameTurn.playerturnindex + 1) % 3;
        Player& local = app->game().core().localplayer;
        local = truth.players.playerslist[seat_];
    }

    bool Receive() {
        return app->game().server().ServerReceptionOnBoard(SeatView::Of(truthWorld.state(), seat_));
    }
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) app->Frame(1.0f / 30);
    }
    GameState& shown() { return app->game().core().gameState; }
    GuiCard* ViewOf(const Card& card) { return app->game().table().field().GetGuiCard(card); }

    TempFolder data{"torva-online-table"};
    std::unique_ptr<Application> app;
    TestWorld truthWorld{12};
    int seat_ = 0;
};

TEST_F(OnlineTableScreenTest, AMaskedMidDealStateShowsFaceDownFansAndStockInTheirCounts) {
    ASSERT_TRUE(Receive());
    Frames(45);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "online-table-masked.png").string()));

    const GameState& truth = truthWorld.state();
    const CardsOnField& field = shown().cardsonfield;
    EXPECT_EQ(SeatView::HiddenCount(shown()), 0) << "a whole deck imagined";
    EXPECT_EQ(app->game().table().field().guicardslist().size(), 36u);
    EXPECT_EQ(app->game().table().deckCount().text,
              std::to_string(truth.cardsonfield.deck.cardslist.size()));
    for (int seat = 0; seat < 3; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        const auto& hand = field.cardshandlist[static_cast<size_t>(seat)].cardslist;
        EXPECT_EQ(hand.size(),
                  truth.cardsonfield.cardshandlist[static_cast<size_t>(seat)].cardslist.size());
        for (const Card& card : hand) {
            GuiCard* view = ViewOf(card);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->IsFaceUp(), seat == seat_);
        }
    }
    for (const Card& card : field.deck.cardslist) {
        GuiCard* view = ViewOf(card);
        ASSERT_NE(view, nullptr);
        const bool trump = field.trumplist.Find(card) >= 0;
        EXPECT_EQ(view->IsFaceUp(), trump) << "only the trump shows in the stock";
        if (trump) {
            EXPECT_EQ(card.cardindex, truth.cardsonfield.trumplist.cardslist.front().cardindex);
        }
    }
    for (const Cards& line : field.fieldlist) {
        for (const Card& card : line.cardslist) EXPECT_TRUE(ViewOf(card)->IsFaceUp());
    }

    // The current player plays the first card of its true hand; this client may have imagined that
    // card anywhere, yet its view leaves that player's fan.
    GameState& state = truthWorld.state();
    const int mover = state.gameTurn.playerturnindex;
    ASSERT_NE(mover, seat_);
    auto& moverHand = state.cardsonfield.cardshandlist[static_cast<size_t>(mover)].cardslist;
    const Card played = moverHand.front();
    std::vector<GuiCard*> fan;
    for (const Card& card : field.cardshandlist[static_cast<size_t>(mover)].cardslist) {
        fan.push_back(ViewOf(card));
    }
    state.cardsonfield.fieldlist.back().cardslist.push_back(played);
    moverHand.erase(moverHand.begin());
    ++state.gameTurn.gameturnindex;
    ASSERT_TRUE(Receive());
    GuiCard* view = ViewOf(played);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(std::find(fan.begin(), fan.end(), view), fan.end())
        << "the played card's view is one that lay in the mover's fan";
    Frames(45);
    EXPECT_TRUE(view->IsFaceUp());
    EXPECT_EQ(field.cardshandlist[static_cast<size_t>(mover)].cardslist.size(), moverHand.size());
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "online-table-played.png").string()));
}

}  // namespace
}  // namespace torva::test
