// The coin screen with the real house advert, question panel and store: rewards, coins waiting
// from outside the game, the choice of balance, and the advert's availability on the clock.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "tests/menus/ShopWorld.h"

namespace torva::test {
namespace {

// Plays the coin screen through taps and a virtual clock and checks what reaches the store. A tap
// on the advert button opens the question, its first button opens the advert, and closing the
// advert after its time credits a coin, which the store holds at once and the label counts up to.
// StoreCoins sets a balance behind the shop's back, and Restart runs the credit made at start-up.
// The sound records and log lines show which steps really happened.
constexpr double kLoaded = HouseAdvert::kLoadSeconds + 0.05;
// The 0.05 carries the clock past the moment, so no test depends on what happens exactly at it.
constexpr double kWatched = HouseAdvert::kWatchSeconds + 0.05;

class ShopTest : public ::testing::Test {
protected:
    ShopWorld w;

    // The offer tapped and accepted: the advert is on screen.
    void AcceptOffer() {
        // A failed ASSERT returns from this helper only; the calling test goes on and fails again
        // at its own checks.
        ASSERT_TRUE(w.Tappable(w.advertButton()));
        w.Tap(w.advertButton());
        ASSERT_TRUE(w.ask->shown());
        // The count is checked before indexing: button 0 accepts, and button 1 is the one that
        // cancels.
        ASSERT_EQ(w.ask->buttons().size(), 2u);
        EXPECT_EQ(w.ask->title().text, w.texts.index65());
        w.Tap(*w.ask->buttons()[0]);
        ASSERT_TRUE(w.advert->shown());
    }
    // Writes the store only. The shop's own record and label keep their old values until the shop
    // reads the store again.
    void StoreCoins(int coin, int bonus) {
        w.store().SetString("shop", json::Write(GameShop{coin}));
        w.store().SetString(w.core().saveController.BonusKey(), json::Write(GameBonus{bonus}));
        w.store().Flush();
    }
};

TEST_F(ShopTest, TwoWatchedAdvertsAddTwoCoinsAndTheLabelCountsUpToThem) {
    w.shop->ShowPanelShop(true);
    EXPECT_FALSE(w.Tappable(w.advertButton())) << "no advert has loaded yet";
    w.Advance(kLoaded);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        AcceptOffer();
        EXPECT_FALSE(w.advertButton().interactable) << "taken until the next advert loads";
        // An advert is reported once when it opens and once when it closes: 1 and 2 in the first
        // round, 3 and 4 in the second.
        EXPECT_EQ(w.PauseReports(), 2 * round - 1) << "the sound hears of the advert";
        w.Advance(kWatched);
        EXPECT_TRUE(w.advert->watched());
        w.Tap(w.advert->close());
        EXPECT_FALSE(w.advert->shown());
        EXPECT_EQ(w.PauseReports(), 2 * round);
        EXPECT_EQ(w.StoredCoins(), round);
        EXPECT_EQ(w.core().gameShop.coin, round);
        EXPECT_EQ(w.Plays(w.audio->collect), round);
        // The store and the shop's record already hold the new balance here; only the label lags,
        // still showing 0 in the first round.
        EXPECT_EQ(w.shop->CoinTextShop.text, std::to_string(round - 1)) << "it counts, not jumps";
        // One wait covers both the label's count and the next advert's loading, and the next round
        // needs both finished.
        w.Advance(2.1);
        EXPECT_EQ(w.shop->CoinTextShop.text, std::to_string(round));
        EXPECT_TRUE(w.Tappable(w.advertButton())) << "the next advert has loaded";
    }
}

TEST_F(ShopTest, ClosingTheAdvertBeforeItsTimeEarnsNothing) {
    w.shop->ShowPanelShop(true);
    w.Advance(kLoaded);
    AcceptOffer();
    // With 5 seconds to watch, half leaves 2.5, which the countdown shows as 3.
    w.Advance(HouseAdvert::kWatchSeconds / 2);
    EXPECT_EQ(w.advert->countdown().text, "Монета через 3 с");
    w.Tap(w.advert->close());
    EXPECT_FALSE(w.advert->shown());
    EXPECT_EQ(w.PauseReports(), 2) << "shown, then dismissed";
    EXPECT_EQ(w.StoredCoins(), 0);
    EXPECT_EQ(w.Plays(w.audio->collect), 0);
    EXPECT_FALSE(w.advertButton().interactable);
    w.Advance(kLoaded);
    EXPECT_TRUE(w.Tappable(w.advertButton())) << "a new advert is offered";
}

TEST_F(ShopTest, TheAdvertSpeaksTheLanguageChosenBeforeItOpens) {
    w.language.SetLanguage(Language::kEnglish);
    w.shop->ShowPanelShop(true);
    w.Advance(kLoaded);
    AcceptOffer();
    EXPECT_EQ(w.advert->tag().text, "Advert");
    EXPECT_EQ(w.advert->close().label().text, "Close");
    EXPECT_EQ(w.advert->countdown().text, "Your coin in 5 s");
}

TEST_F(ShopTest, CancellingTheOfferShowsNoAdvert) {
    w.shop->ShowPanelShop(true);
    w.Advance(kLoaded);
    w.Tap(w.advertButton());
    ASSERT_TRUE(w.ask->shown());
    w.Tap(*w.ask->buttons()[1]);
    EXPECT_FALSE(w.ask->shown());
    EXPECT_FALSE(w.advert->shown());
    // No report at all means the advert never opened, so it is not used up and can still be
    // offered.
    EXPECT_EQ(w.PauseReports(), 0);
    EXPECT_TRUE(w.Tappable(w.advertButton()));
}

TEST_F(ShopTest, AShopBuiltAfterTheAdvertLoadedCanStillOfferIt) {
    // The advert reports that it is ready before the late shop exists, so that shop has to find
    // out the advert's state by itself.
    w.Advance(kLoaded);
    Node& layer = w.menus->Add<Node>("late");
    layer.Stretch();
    MenuShop late(w.core(), layer, *w.ask, *w.audio, *w.advert, w.texts, w.labels);
    late.ShowPanelShop(true);
    ASSERT_TRUE(w.Tappable(late.button_onecoin)) << "it missed the report, not the advert";
    w.Tap(late.button_onecoin);
    w.Tap(*w.ask->buttons()[0]);
    EXPECT_TRUE(w.advert->shown());
    w.Tap(w.advert->close());
    EXPECT_FALSE(w.Tappable(late.button_onecoin)) << "from now on it follows the reports";
}

TEST_F(ShopTest, AShopAndItsButtonGoneBeforeTheAdvertHearNoMoreOfIt) {
    {
        Node& layer = w.menus->Add<Node>("brief");
        layer.Stretch();
        MenuShop brief(w.core(), layer, *w.ask, *w.audio, *w.advert, w.texts, w.labels);
        // Destroy leaves the nodes in place until removals are applied, so the shop still has its
        // button when it goes out of scope at the brace.
        layer.Destroy();
    }
    // The button goes with the next frame; then the advert loads, is shown and earns its coin.
    w.shop->ShowPanelShop(true);
    w.Advance(kLoaded);
    AcceptOffer();
    w.Advance(kWatched);
    w.Tap(w.advert->close());
    EXPECT_EQ(w.StoredCoins(), 1) << "credited once, by the shop that is left";
    EXPECT_EQ(w.Plays(w.audio->collect), 1);
}

TEST_F(ShopTest, AvailabilityFollowsLoadingAndShowing) {
    // An advert of its own, with no shop listening, so the reports and rewards are counted bare.
    HouseAdvert advert(*w.adverts, *w.audio, w.labels);
    std::vector<bool> reports;
    int rewards = 0;
    // The listeners are added before Start because Start reports at once that nothing is ready.
    advert.AdElementRewardCallBack.Add([&](bool ready) { reports.push_back(ready); });
    advert.UserEarnedRewardCallBack.Add([&] { ++rewards; });
    advert.Start();
    EXPECT_EQ(reports, std::vector<bool>{false});
    // Asked to show before anything loaded: it asks for an advert again instead.
    advert.ShowRewardedAd();
    EXPECT_FALSE(advert.shown());
    EXPECT_EQ(reports, (std::vector<bool>{false, false}));
    w.Advance(kLoaded);
    EXPECT_EQ(reports, (std::vector<bool>{false, false, true}));
    advert.ShowRewardedAd();
    EXPECT_TRUE(advert.shown());
    EXPECT_FALSE(advert.loaded()) << "an advert is shown once";
    w.Advance(kWatched);
    // Closing pays the reward and also begins the next load, which gives the last report once the
    // loading time has passed.
    advert.Close();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(reports, (std::vector<bool>{false, false, true, false}));
    advert.Close();  // already gone
    EXPECT_EQ(rewards, 1);
    w.Advance(kLoaded);
    EXPECT_EQ(reports, (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(ShopTest, CoinsWaitingFromOutsideAreCreditedOnce) {
    StoreCoins(4, 0);
    w.store().SetInt("add_try", 3);
    w.store().Flush();
    w.Restart();
    // 4 stored and 3 waiting make 7. The waiting amount is set to 0 in the same start, so the
    // second restart has nothing to add.
    EXPECT_EQ(w.StoredCoins(), 7);
    EXPECT_EQ(w.store().GetInt("add_try", -1), 0);
    EXPECT_EQ(w.Plays(w.audio->collect), 1);
    EXPECT_EQ(w.shop->CoinTextShop.text, "7");
    w.Restart();
    EXPECT_EQ(w.StoredCoins(), 7);
    // Each restart builds a new recorder, so this counts the second start alone.
    EXPECT_EQ(w.Plays(w.audio->collect), 0);
}

TEST_F(ShopTest, ACreditOfNothingPlaysNoSoundButSavesAndShowsTheStoredBalance) {
    StoreCoins(7, 0);
    // The key is removed so that its return proves a credit of 0 still writes the bonus record.
    w.store().DeleteKey(w.core().saveController.BonusKey());
    w.store().Flush();
    EXPECT_EQ(w.shop->CoinTextShop.text, "0");
    w.shop->InOutCoin(0);
    EXPECT_EQ(w.Plays(w.audio->collect), 0);
    EXPECT_EQ(w.StoredCoins(), 7);
    EXPECT_TRUE(w.store().HasKey(w.core().saveController.BonusKey()));
    EXPECT_EQ(w.shop->CoinTextShop.text, "7");
}

TEST_F(ShopTest, ATakeComesFromTheBonusCoinsFirst) {
    struct Case {
        int coin, bonus, change, coinAfter, bonusAfter;
    };
    // Taking 1 from 5 and 2 leaves 5 and 1; with no bonus left it leaves 4 and 0. Added coins go
    // to the ordinary balance: 5 and 2 plus 3 gives 8 and 2.
    for (const Case& c :
         {Case{5, 2, -1, 5, 1}, Case{5, 0, -1, 4, 0}, Case{5, 2, 3, 8, 2}, Case{5, 2, 0, 5, 2}}) {
        SCOPED_TRACE(std::to_string(c.coin) + " " + std::to_string(c.bonus) + " " +
                     std::to_string(c.change));
        StoreCoins(c.coin, c.bonus);
        w.shop->InOutCoin(c.change);
        EXPECT_EQ(w.StoredCoins(), c.coinAfter);
        auto bonus = json::Read<GameBonus>(w.store().GetString(w.core().saveController.BonusKey()));
        ASSERT_TRUE(bonus);
        EXPECT_EQ(bonus->bonuscoin, c.bonusAfter);
    }
}

TEST_F(ShopTest, TheBalanceStopsAtTheLargestNumberInsteadOfOverflowing) {
    // Adding 5 would go 4 past the largest int, so the sum has to be limited before it is stored.
    StoreCoins(INT_MAX - 1, 0);
    w.shop->InOutCoin(5);
    EXPECT_EQ(w.StoredCoins(), INT_MAX);
    StoreCoins(0, 0);
    // This amount does not fit in a 32-bit int, so it must be limited as a wider number. The
    // waiting amount still goes to 0, and what exceeds the limit is not kept for later.
    w.store().SetInt("add_try", 10'000'000'000'000LL);
    w.store().Flush();
    w.Restart();
    EXPECT_EQ(w.StoredCoins(), INT_MAX);
    EXPECT_EQ(w.store().GetInt("add_try", -1), 0);
}

}  // namespace
}  // namespace torva::test
