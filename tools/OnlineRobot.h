// One seat of the robot client: a whole headless game world signed in on the game server of an
// online settings file, the robot making the local seat's moves; it makes or joins games through
// the menu's and the client's own operations and says where it stands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/NetRecords.h"
#include "engine/Subscription.h"
#include "engine/TempFolder.h"

namespace torva {

class GameWorld;
class HttpClient;
class NetController;
struct GameState;

// The game a robot makes.
struct OnlineGameChoice {
    GameName variant = GameName::Torva;
    int seats = 3;
    // The rubber index for Torva, the penalty score index for Krevel.
    int length = 0;
    // The move timer's index in kTimerList; 0: no timer.
    int timer = 0;
};

class OnlineRobot {
public:
    // `name` is the seat's player name at the table; `seed` makes its world's deals repeat.
    OnlineRobot(const std::filesystem::path& settings, std::string name, std::uint64_t seed);
    ~OnlineRobot();
    OnlineRobot(const OnlineRobot&) = delete;
    OnlineRobot& operator=(const OnlineRobot&) = delete;

    // False when the settings were not usable (the world's log says why).
    bool ok() const;

    // Signs in: with `login` and `password` an account, else a guest.
    void SignIn(const std::string& login = {}, const std::string& password = {});
    bool SignedIn() const { return signedIn_; }
    // Makes a game as the menu makes one: the setup panel's settings, then its start.
    void Make(const OnlineGameChoice& choice);
    // In the lobby, joins the first game of the variant in the latest lobby list that this robot
    // has not tried yet (only the game `id` when one is given); false when none is listed.
    bool JoinListed(GameName variant, const std::string& id = {});
    // The lobby polls ask for the games of `variant` from now on.
    void WatchLobbyOf(GameName variant);
    // How many lobby lists have come in so far.
    int LobbyReplies() const { return lobbyReplies_; }
    // Leaves the game on the server and signs in again, as the in-game close does.
    void Close();
    // The player leaves the running game, as the in-game menu's Leave does.
    void Leave();
    // With false the robot makes no more moves for its seat (the world still polls and shows the
    // game), so the server's time-out move must play for it; true moves again.
    void SetMoving(bool moving);
    // The seat's last step of the current game, or 0.
    int Steps() const;

    // At the table of a game on the server (made or joined, and not closed).
    bool AtTable();
    // The game is over here and the polls have stopped; nothing of the flow is waiting.
    bool Ended();
    // A request of this world is on its way.
    bool NetworkBusy();

    void Frame(float seconds);
    // Waits up to `waitMs` for replies and hands them on.
    void Advance(int waitMs);

    GameWorld& world() { return *world_; }
    NetController& net();
    const GameState& state() const;
    const std::string& name() const { return name_; }
    // The codes NetActionMessage raised, oldest first.
    const std::vector<std::string>& messages() const { return messages_; }
    void ClearMessages() { messages_.clear(); }
    // The last lines of the world's log, for a report of what went wrong.
    std::string LogTail(std::size_t lines) const;

private:
    void OnMessage(const std::string& code);

    TempFolder folder_;
    std::unique_ptr<GameWorld> world_;
    std::string name_;
    std::vector<std::string> messages_;
    NetGameLobby lobby_;
    int lobbyReplies_ = 0;
    std::vector<std::string> tried_;
    bool signedIn_ = false;
    std::vector<Subscription> subscriptions_;
};

}  // namespace torva
