// The game's own rewarded advert: a full-screen panel about the game itself. It "loads" in a
// moment, stays for a few seconds with a close control, and reports the reward when it is closed
// after that time; closed sooner, it goes without a reward. Either way the next one is loaded.
#pragma once

#include "engine/Scheduler.h"
#include "menus/RewardedAdvert.h"

namespace torva {

class AudioController;
class Button;
class Label;
class Node;
class Panel;
class ScreenTexts;

class HouseAdvert : public RewardedAdvert {
public:
    static constexpr double kLoadSeconds = 0.5;
    static constexpr double kWatchSeconds = 5;

    // Builds the panel, hidden, over the whole of `parent` (a layer above the menus).
    HouseAdvert(Node& parent, AudioController& audio, const ScreenTexts& labels);
    ~HouseAdvert() override;

    // The platform's start: the first advert is asked for.
    void Start();
    void ShowRewardedAd() override;
    // The close control: ends the advert, with the reward once the time is up.
    void Close();

    bool loaded() const { return loaded_; }
    bool shown() const;
    // Whether the advert has been on screen long enough to earn its reward.
    bool watched() const { return watched_; }

    Panel& panel() const { return panel_; }
    Button& close() const { return close_; }
    Label& countdown() const { return countdown_; }
    Label& tag() const { return *tag_; }

private:
    void RequestAd();
    void Loaded();
    // Once a frame while shown: the seconds left, and the reward's moment.
    bool Watch();
    void ShowTexts();

    const ScreenTexts& labels_;
    Scheduler& scheduler_;
    Panel& panel_;
    Label& title_;
    Label& slogan_;
    Label& countdown_;
    Button& close_;
    Label* tag_ = nullptr;
    bool loaded_ = false;
    bool watched_ = false;
    double shownAt_ = 0;
    TaskHandle load_;
    TaskHandle watch_;
};

}  // namespace torva
