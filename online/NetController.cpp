// The online client's composition and the operations that span its parts.
#include "online/NetController.h"

#include <chrono>

#include "core/CoreController.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "online/NetTextChecks.h"
#include "online/NetTransport.h"

namespace torva {

// Members are built in the header's declaration order, so games_ exists before account_ and
// social_ take references to it.
NetController::NetController(NetServices services)
    : core_(services.core),
      transport_(services.transport),
      http_(services.http),
      games_(core_, transport_, *this),
      account_(core_, transport_, *this, games_, std::move(services.openBrowser),
               std::move(services.deviceModel)),
      social_(core_, transport_, games_) {}

NetController::~NetController() {
    frames_.Cancel();
    transport_.CancelTasks();
}

std::string NetController::CheckOnlyAlphaNumericString(const std::string& text) {
    return NetTextChecks::CheckOnlyAlphaNumericString(text);
}

void NetController::ButtonCloseGame() {
    core_.log().Write("netindex " + core_.localplayer.netdatalogin.netindex);
    // Raises the epoch, so a late table reply can't reach the screens after the player has left.
    games_.StopTiks();
    // Reads game_id and the current login's tokens, hence its place before the new sign-in.
    games_.SendClose();
    if (core_.localplayer.netparameters.activation == 2) {
        account_.ActionTryEnter();
    } else {
        account_.ActionTryLoginFree();
    }
}

void NetController::ApplicationQuit(int waitMs) {
    core_.log().Write("quit");
    games_.StopTiks();
    account_.ButtonLoginClose();
    // A waitMs of 0 skips the loop; otherwise the deadline is checked only between Advance calls.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (http_.Pending() > 0 && std::chrono::steady_clock::now() < until) {
        http_.Advance(50);
    }
}

void NetController::RunOnFrames(Scheduler& scheduler) {
    // A second call replaces the earlier frame task instead of running beside it.
    frames_.Cancel();
    frames_ = scheduler.EveryFrame([this, &scheduler](float) {
        // Update needs absolute time, not the frame's delta: at 5.3 with nextUpdate 5 it polls
        // once, then waits for 6.
        Update(scheduler.Now());
        return true;
    });
}

void NetController::GetNetTexture2D(const std::string& index,
                                    std::function<void(std::optional<Avatar>)> response,
                                    int tries) {
    transport_.GetNetTexture2D(index, std::move(response), tries);
}

}  // namespace torva
