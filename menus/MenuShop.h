// The coin screen: the balance, the offer of a rewarded advert worth one coin, the coins credited
// from outside the running game at start-up, and the help viewer the menu's help buttons open.
#pragma once

#include <array>
#include <memory>

#include "engine/Subscription.h"

namespace torva {

class AskPanel;
class AudioController;
class Button;
class CoreController;
class Label;
class LocalizationText;
class Node;
class Panel;
class RewardedAdvert;
class ScreenTexts;
class SmoothDigit;
class Tutorial;

class MenuShop {
public:
    // Builds the shop panel and the help viewer, both hidden, over the whole of `parent`, and
    // credits a coin for every reward `advert` reports.
    MenuShop(CoreController& core, Node& parent, AskPanel& askPanel, AudioController& audio,
             RewardedAdvert& advert, const LocalizationText& texts, const ScreenTexts& labels);
    ~MenuShop();
    MenuShop(const MenuShop&) = delete;
    MenuShop& operator=(const MenuShop&) = delete;

    // The start-up: the coins waiting under "add_try" are credited once and the key set to 0.
    void Start();
    void ShowPanelShop(bool _show);
    // Shows the stored balance, counting from the value shown.
    void UpdateCoin();
    // Adds a signed amount: a gain goes to the coins, a loss comes from the bonus coins first.
    void InOutCoin(int _coin);
    // Asks whether to watch an advert for a coin; the advert button calls it.
    void AskAdsShow();
    // Opens help topic `index` (4 registration, 5 password reset, 6 social functions, 7 rules).
    void ActionShowTutorialByIndex(int index);
    // Offers the online topics (registration, password reset, social functions) only when online
    // play is open; closed until then.
    void SetOnlineHelp(bool open);

    CoreController& coreController;
    Panel& PanelShop;
    Label& CoinTextShop;
    Button& button_onecoin;
    Panel& PanelTutorial;
    Tutorial& tutorial() const { return *tutorial_; }
    // The help buttons on the shop panel, in topic order.
    const std::array<Button*, 4>& helpButtons() const { return help_; }
    Button& back() const { return *back_; }

private:
    void BuildHelp(Node& column);
    void RefreshTexts();
    // Shows the help buttons on offer, one under another.
    void LayOutHelp();

    AskPanel& askPanel_;
    AudioController& audio_;
    RewardedAdvert& advert_;
    const LocalizationText& texts_;
    const ScreenTexts& labels_;
    SmoothDigit& smooth_;
    Node& column_;
    Label* title_ = nullptr;
    Label* note_ = nullptr;
    Label* helpTitle_ = nullptr;
    std::array<Button*, 4> help_{};
    Button* back_ = nullptr;
    bool onlineHelp_ = false;
    std::unique_ptr<Tutorial> tutorial_;
    Subscription rewardListener_;
};

}  // namespace torva
