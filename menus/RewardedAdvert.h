// What the game asks of an advertising platform for rewarded adverts: a show operation, an event
// telling whether an advert is ready, an event for each reward earned, and the sound service told
// that the game's audio is paused while an advert covers the screen.
#pragma once

#include "engine/Event.h"

namespace torva {

class AudioController;

class RewardedAdvert {
public:
    explicit RewardedAdvert(AudioController& audio) : audio_(audio) {}
    virtual ~RewardedAdvert() = default;
    RewardedAdvert(const RewardedAdvert&) = delete;
    RewardedAdvert& operator=(const RewardedAdvert&) = delete;

    // Shows the loaded advert; with none loaded, asks for one instead.
    virtual void ShowRewardedAd() = 0;

    // False when a new advert is asked for or loading fails, true when one has loaded.
    Event<bool> AdElementRewardCallBack;
    // Raised once for every reward the user earned.
    Event<> UserEarnedRewardCallBack;

protected:
    // Implementations call this when their advert appears (true) and goes (false).
    void ReportOnScreen(bool shown);

private:
    AudioController& audio_;
};

}  // namespace torva
