// The waiting robot seat's round: lobby, join, table, and back.
#include "tools/WaitingRobot.h"

#include <algorithm>

#include "core/GameVariant.h"
#include "online/NetController.h"
#include "tools/OnlineRobot.h"

namespace torva {

namespace {

// A sign-in that has not reached the lobby by then is tried again (the server may be restarting).
constexpr double kSignInRetrySeconds = 10;

std::vector<GameName> EveryVariant() {
    std::vector<GameName> all;
    for (const GameVariant& variant : GameVariants()) all.push_back(variant.id);
    return all;
}

}  // namespace

WaitingRobot::WaitingRobot(OnlineRobot& robot, std::vector<GameName> variants)
    : robot_(robot), variants_(variants.empty() ? EveryVariant() : std::move(variants)) {}

double WaitingRobot::SecondsAtTable() const {
    if (stage_ != Stage::AtTable && stage_ != Stage::Ended) return 0;
    return std::chrono::duration<double>(Clock::now() - since_).count();
}

void WaitingRobot::Step() {
    switch (stage_) {
        case Stage::SigningIn:
            if (robot_.SignedIn() && robot_.net().repeatTikList()) {
                stage_ = Stage::Lobby;
                seenReplies_ = robot_.LobbyReplies();
                robot_.WatchLobbyOf(variants_[watching_]);
            } else {
                SignInAgainIfRefused();
            }
            break;
        case Stage::Lobby:
            LookAtLobby();
            break;
        case Stage::Joining:
            if (robot_.AtTable()) {
                stage_ = Stage::AtTable;
                gameId_ = robot_.net().game_id();
                since_ = Clock::now();
            } else if (robot_.net().repeatTikList()) {
                // Refused (the seats were taken first, or the game ended): the next list.
                stage_ = Stage::Lobby;
                seenReplies_ = robot_.LobbyReplies();
            }
            break;
        case Stage::AtTable:
            if (robot_.Ended()) {
                stage_ = Stage::Ended;
            } else if (GameLost()) {
                GoBack();
            }
            break;
        case Stage::Ended:
            break;
    }
    // Only the codes since the last step matter; a long wait must not pile them up.
    robot_.ClearMessages();
}

void WaitingRobot::SignInAgainIfRefused() {
    const double waited = std::chrono::duration<double>(Clock::now() - since_).count();
    if (waited < kSignInRetrySeconds || robot_.NetworkBusy()) return;
    since_ = Clock::now();
    robot_.SignIn();
}

void WaitingRobot::LookAtLobby() {
    if (robot_.LobbyReplies() == seenReplies_) return;
    seenReplies_ = robot_.LobbyReplies();
    // The list names each game's variant: whichever lobby it came from, its games are tried.
    for (const GameName variant : variants_) {
        if (robot_.JoinListed(variant)) {
            stage_ = Stage::Joining;
            return;
        }
    }
    watching_ = (watching_ + 1) % variants_.size();
    robot_.WatchLobbyOf(variants_[watching_]);
}

bool WaitingRobot::GameLost() {
    const auto& codes = robot_.messages();
    return std::find(codes.begin(), codes.end(), "1001") != codes.end();
}

void WaitingRobot::Release() {
    if (stage_ == Stage::Ended) GoBack();
}

void WaitingRobot::GoBack() {
    robot_.Close();
    stage_ = Stage::SigningIn;
    gameId_.clear();
    since_ = Clock::now();
}

}  // namespace torva
