// The two paces of the game.
#include "flow/GamePace.h"

#include "ui/PopupMessage.h"

namespace torva {

GamePace GamePace::Of(GameSpeed speed) {
    if (speed == GameSpeed::Fast) return {0.7f, 0.5f, 0.5f, 0, 0};
    // A person follows each card, sees the trick whole for a good second and reads the notice.
    return {1.0f, 0.6f, 1.3f, 0.8f, kNoticeSeconds};
}

}  // namespace torva
