// The coin screen.
#include "menus/MenuShop.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/PreferenceStore.h"
#include "menus/AdElementRewardWaiter.h"
#include "menus/MenuLook.h"
#include "menus/RewardedAdvert.h"
#include "menus/Tutorial.h"
#include "table/PlayerIconGUI.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"
#include "ui/SmoothDigit.h"

namespace torva {

namespace {

using namespace menulook;

// Builds the coin screen and keeps its number in step with the saved balance. The constructor lays
// everything out in one column of the shop panel, while captions are filled in each time the panel
// is shown. Rewards and coins waiting at start-up both go through InOutCoin, which loads the saved
// amounts, changes one, saves them and updates the display. The advert button only asks a
// question; the coin comes later, when the advert reports a reward.
constexpr const char* kAddTry = "add_try";
constexpr float kHelpTop = 700;
// Distance between button tops; each button is 12 shorter. Four of them start at 700, 806, 912 and
// 1018 and end at 1112, just above the back button at 1150, so a fifth would run into it.
constexpr float kHelpStep = 106;
// The order is fixed by the topic numbers: entry i captions topic kRegistration + i, from 4 for
// registration to 7 for the rules.
constexpr std::array<const char*, 4> kHelpLabels = {"help_registration", "help_password",
                                                    "help_social", "help_rules"};

Panel& MakeScreen(Node& parent, const char* name) {
    Panel& panel = parent.Add<Panel>(name, kCloth);
    panel.Stretch();
    return panel;
}

Panel& MakeShop(Node& parent) {
    Panel& panel = MakeScreen(parent, "PanelShop");
    MakeColumn(panel, "column");
    return panel;
}

// The plate with a gold coin and the balance beside it.
Label& MakeBalance(Node& column) {
    Image& plate = column.Add<Image>("balance");
    PlaceTop(plate, 180, {560, 180});
    plate.color = kClothDark;
    Image& coin = plate.Add<Image>("coin", PlayerIconGUI::kBadgePicture);
    coin.sizeDelta = {124, 124};
    coin.anchoredPosition = {-180, 0};
    coin.color = kGold;
    Label& count = MakeLabel(plate, "CoinTextShop", kTitleSize, kCream);
    count.sizeDelta = {340, 150};
    count.anchoredPosition = {70, 0};
    count.bold = true;
    count.text = "0";
    return count;
}

// The click handler keeps `audio` by reference, so the controller must outlive the button.
Button& MakeAdvertButton(Node& column, AudioController& audio) {
    Button& button = MakeButton(column, "button_onecoin", [&audio] { audio.PlayButton(); });
    PlaceTop(button, 400, {560, kButtonHeight});
    button.color = kGold;
    return button;
}

// Saturates instead of overflowing: a balance read from the store may be anything.
int Added(int balance, long long amount) {
    // The sum is made in long long before clamping: INT_MAX plus 1 stays INT_MAX instead of
    // wrapping to a negative balance.
    return static_cast<int>(std::clamp<long long>(balance + amount, INT_MIN, INT_MAX));
}

}  // namespace

// PanelShop must stay declared before the balance label, the advert button and column_, because
// their initialisers search inside it.
MenuShop::MenuShop(CoreController& core, Node& parent, AskPanel& askPanel, AudioController& audio,
                   RewardedAdvert& advert, const LocalizationText& texts, const ScreenTexts& labels)
    : coreController(core),
      PanelShop(MakeShop(parent)),
      CoinTextShop(MakeBalance(*PanelShop.Find("column"))),
      button_onecoin(MakeAdvertButton(*PanelShop.Find("column"), audio)),
      PanelTutorial(MakeScreen(parent, "PanelTutorial")),
      askPanel_(askPanel),
      audio_(audio),
      advert_(advert),
      texts_(texts),
      labels_(labels),
      smooth_(CoinTextShop.AddComponent<SmoothDigit>()),
      column_(*PanelShop.Find("column")) {
    title_ = &MakeLabel(column_, "title", kHeadingSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 50, {680, 110});
    note_ = &MakeLabel(column_, "note", kNoteSize, kCream);
    PlaceTop(*note_, 516, {620, 90});
    BuildHelp(column_);
    button_onecoin.AddComponent<AdElementRewardWaiter>(advert_);
    // Tappable until the platform reports otherwise: a tap with no advert loaded asks for one.
    button_onecoin.onClick.Add([this] { AskAdsShow(); });
    // The coin is tied to the reward event and not to the tap, so an advert that reports no reward
    // leaves the balance alone.
    rewardListener_ = advert_.UserEarnedRewardCallBack.Subscribe([this] { InOutCoin(1); });
    tutorial_ = std::make_unique<Tutorial>(coreController, PanelTutorial, texts_, labels_,
                                           [this] { audio_.PlayButton(); });
    PanelShop.SetActive(false);
}

// Defined here because Tutorial is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
MenuShop::~MenuShop() = default;

void MenuShop::BuildHelp(Node& column) {
    helpTitle_ = &MakeLabel(column, "help_title", kCaptionSize, kCream);
    helpTitle_->bold = true;
    PlaceTop(*helpTitle_, kHelpTop - 80, {680, 60});
    auto sound = [this] { audio_.PlayButton(); };
    for (size_t i = 0; i < help_.size(); ++i) {
        Button& button = MakeButton(column, kHelpLabels[i], sound, kCaptionSize);
        // Captured by value, so each button keeps its own topic after the loop moves on.
        const int topic = Tutorial::kRegistration + static_cast<int>(i);
        button.onClick.Add([this, topic] { ActionShowTutorialByIndex(topic); });
        help_[i] = &button;
    }
    // Has to follow the loop, since it dereferences every entry of help_. With online help still
    // closed, only the rules button is left showing.
    LayOutHelp();
    back_ = &MakeButton(column, "back", sound);
    PlaceTop(*back_, 1150, {560, kButtonHeight});
    back_->onClick.Add([this] { ShowPanelShop(false); });
}

void MenuShop::SetOnlineHelp(bool open) {
    onlineHelp_ = open;
    LayOutHelp();
}

// A hidden button takes no space, because `top` advances only past those on offer: with online
// help closed the rules button moves up from 1018 to 700.
void MenuShop::LayOutHelp() {
    float top = kHelpTop;
    for (size_t i = 0; i < help_.size(); ++i) {
        const bool online = Tutorial::kRegistration + static_cast<int>(i) != Tutorial::kRules;
        const bool offered = !online || onlineHelp_;
        help_[i]->SetActive(offered);
        if (!offered) continue;
        PlaceTop(*help_[i], top, {560, kHelpStep - 12});
        top += kHelpStep;
    }
}

// Relies on the pointers set during construction. Running at each opening lets the captions follow
// a change of language.
void MenuShop::RefreshTexts() {
    title_->text = labels_.Get("shop_title");
    button_onecoin.label().text = labels_.Get("get_coin");
    note_->text = labels_.Get("coin_note");
    helpTitle_->text = labels_.Get("help_title");
    for (size_t i = 0; i < help_.size(); ++i) help_[i]->label().text = labels_.Get(kHelpLabels[i]);
    back_->label().text = labels_.Get("back");
}

void MenuShop::Start() {
    PreferenceStore& store = coreController.preferences();
    const long long waiting = store.GetInt(kAddTry, 0);
    // The key is cleared and flushed before the coins are credited, so a crash in between can lose
    // them but cannot credit them twice at the next start.
    store.SetInt(kAddTry, 0);
    store.Flush();
    // With nothing waiting this passes 0, which plays no sound but still loads the balance and
    // puts it on the screen.
    InOutCoin(Added(0, waiting));
}

void MenuShop::ShowPanelShop(bool _show) {
    if (_show) {
        RefreshTexts();
        PanelShop.SetSiblingIndex(-1);
    }
    PanelShop.SetActive(_show);
}

// Shows the ordinary coins only; a loss paid from the bonus coins leaves this number unchanged.
void MenuShop::UpdateCoin() {
    smooth_.SetSmooth(coreController.gameShop.coin, false);
}

void MenuShop::InOutCoin(int _coin) {
    if (_coin > 0) audio_.PlayCollect();
    SaveController& saves = coreController.saveController;
    // Both records are loaded first, so the change is applied to the saved amounts.
    saves.ShopLoad();
    saves.BonusLoad();
    int& bonus = coreController.gameBonus.bonuscoin;
    // A reference to the one purse that changes. With 5 coins and 2 bonus coins, -1 leaves 5 and
    // 1, while +1 gives 6 and 2; with no bonus coins, -1 leaves 4 coins.
    int& balance = _coin < 0 && bonus > 0 ? bonus : coreController.gameShop.coin;
    balance = Added(balance, _coin);
    saves.ShopSave();
    saves.BonusSave();
    UpdateCoin();
}

void MenuShop::AskAdsShow() {
    askPanel_.SetAskPanel(
        [this](int) {
            // Switched off before the advert is requested, so that a state set during that call is
            // not overwritten here.
            button_onecoin.GetComponent<AdElementRewardWaiter>()->SetTappable(false);
            advert_.ShowRewardedAd();
        },
        [] {}, texts_.index65(), texts_.index1(), {texts_.index66()},
        AskPanel::BackdropTap::Cancels);
}

void MenuShop::ActionShowTutorialByIndex(int index) {
    tutorial_->ViewTutorByIndex(index);
}

}  // namespace torva
