// The part every advertising platform shares: the sound service hears of the advert's screen.
#include "menus/RewardedAdvert.h"

#include "ui/AudioController.h"

namespace torva {

void RewardedAdvert::ReportOnScreen(bool shown) {
    audio_.AppPauseOnBackgroundAudio(shown);
}

}  // namespace torva
