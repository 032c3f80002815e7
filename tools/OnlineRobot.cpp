// One seat of the robot client.
#include "tools/OnlineRobot.h"

#include <algorithm>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "engine/Log.h"
#include "flow/GameController.h"
#include "menus/MenuController.h"
#include "online/OnlineClient.h"

namespace torva {

namespace {

// A lobby entry with a seat nobody has taken yet.
bool HasFreeSeat(const NetGame& game) {
    const auto& seats = game.players.playerslist;
    return std::any_of(seats.begin(), seats.end(),
                       [](const Player& seat) { return seat.netdatalogin.netindex == "none"; });
}

GameWorldOptions WorldFor(const std::filesystem::path& settings, const TempFolder& folder,
                          const std::string& name, std::uint64_t seed) {
    GameWorldOptions options;
    // Each robot's world keeps its data in a temporary folder of its own, so robots in one process
    // do not share files there.
    options.world.dataFolder = folder.path();
    options.world.seed = seed;
    options.world.echoLog = false;
    options.world.version = "torva-sim";
    options.gamespeed = GameSpeed::Fast;
    options.onlineSettings = settings;
    // A guest is named after the device: each robot is a device of its own name.
    options.deviceModel = name;
    return options;
}

}  // namespace

// The folder is declared before the world, so it already exists when WorldFor asks for its path.
// The name is copied into the world's options first and moved into the member only afterwards.
// Without usable settings the body returns before net(), which needs the online client.
OnlineRobot::OnlineRobot(const std::filesystem::path& settings, std::string name,
                         std::uint64_t seed)
    : folder_("torva-robot"),
      world_(std::make_unique<GameWorld>(WorldFor(settings, folder_, name, seed))),
      name_(std::move(name)) {
    world_->table().game().SetLocalSeatRobot(true);
    if (!ok()) return;
    NetController& client = net();
    subscriptions_.push_back(
        client.NetActionMessage.Subscribe([this](const std::string& code) { OnMessage(code); }));
    subscriptions_.push_back(client.NetActionLobby.Subscribe([this](const NetGameLobby& lobby) {
        lobby_ = lobby;
        ++lobbyReplies_;
    }));
}

// The callbacks capture this robot, so they are dropped while the world that raises them still
// exists. The world goes next, and the temporary folder outlives it because it is destroyed with
// the members.
OnlineRobot::~OnlineRobot() {
    subscriptions_.clear();
    world_.reset();
}

bool OnlineRobot::ok() const {
    return world_->onlineClient() != nullptr;
}

// Call this only when ok() holds: the online client is a null pointer otherwise.
NetController& OnlineRobot::net() {
    return world_->onlineClient()->net();
}

const GameState& OnlineRobot::state() const {
    return world_->core().gameState;
}

void OnlineRobot::OnMessage(const std::string& code) {
    // Every code is kept for messages(), but only the three tested below change the signed-in
    // state.
    messages_.push_back(code);
    if (code == "reg_NO") signedIn_ = false;
    if (code == "reg_0" || code == "reg_2") signedIn_ = true;
}

void OnlineRobot::SignIn(const std::string& login, const std::string& password) {
    ConfigSystem& config = world_->core().configSystem;
    config.login = login;
    config.password = password;
    // Cleared before the request goes out, so that whoever waits for SignedIn() waits for this
    // attempt's answer and not an earlier one's.
    signedIn_ = false;
    net().ActionTryEnter();
}

void OnlineRobot::Make(const OnlineGameChoice& choice) {
    CoreController& core = world_->core();
    core.configSystem.indexgamename = choice.variant;
    // The setup panel offers as many seats as there are players' names.
    while (static_cast<int>(core.configSystem.playernames.size()) < choice.seats) {
        core.configSystem.playernames.push_back(name_);
    }
    MenuController& menu = world_->menu();
    menu.ActionPreparePanelStartSetting(GameType::Net);
    GameSettings& settings = core.gameState.gameSettings;
    // The index counts from a table of two: 3 seats give index 1.
    settings.indexmaxplayers = choice.seats - 2;
    VariantOf(choice.variant).SetLengthIndex(settings, choice.length);
    settings.indextimerstarted = choice.timer;
    menu.ActionStartSettingGame();
}

void OnlineRobot::WatchLobbyOf(GameName variant) {
    // The lobby lists the games of the variant chosen in the menu.
    world_->core().configSystem.indexgamename = variant;
}

// Joins at most one game per call, so it is meant to be called again until AtTable() holds. It
// returns false at once while the client is not polling the lobby. True means only that a join was
// asked for, not that the seat was won.
bool OnlineRobot::JoinListed(GameName variant, const std::string& id) {
    WatchLobbyOf(variant);
    if (!net().repeatTikList()) return false;
    for (const NetGame& game : lobby_.netgameslist) {
        // An entry without an index becomes an empty string here and is skipped below.
        const std::string listed = game.gameTurn.netindex.value_or("");
        if (game.gameSettings.indexgamename != variant || listed.empty() || !HasFreeSeat(game) ||
            (!id.empty() && listed != id) ||
            std::find(tried_.begin(), tried_.end(), listed) != tried_.end()) {
            continue;
        }
        // Noted before the join is asked for, so if it comes to nothing the next call goes on to
        // another game. The list is not emptied between games, so this robot asks for each game
        // index at most once.
        tried_.push_back(listed);
        net().ButtonGameJoin(listed);
        return true;
    }
    return false;
}

void OnlineRobot::SetMoving(bool moving) {
    // Not a robot, the local seat waits for a person's touches that never come.
    world_->table().game().SetLocalSeatRobot(moving);
}

int OnlineRobot::Steps() const {
    return world_->core().flagslocal.turnscount;
}

void OnlineRobot::Close() {
    // Forgets the list from before the game, so that JoinListed finds nothing until a fresh lobby
    // reply arrives.
    lobby_ = NetGameLobby{};
    net().ButtonCloseGame();
}

void OnlineRobot::Leave() {
    world_->table().game().LeaveGame();
}

// Both parts are needed: the client must be polling a table, and the game id must differ from
// "-1", which counts as no game.
bool OnlineRobot::AtTable() {
    return net().repeatTikOntable() && net().game_id() != "-1";
}

// Either the finish status or the local stop flag marks the game as over. That alone is not
// enough: the table polls must have stopped and no send, robot move or opening may be pending, so
// that the flow has settled before the results are read or the game is closed.
bool OnlineRobot::Ended() {
    const GameController& flow = world_->table().game();
    const bool over =
        state().gameTurn.gameFinishStatus.finishgame > 0 || world_->core().flagslocal.stopgame;
    return over && !net().repeatTikOntable() && !flow.SendPending() && !flow.RobotPending() &&
           !flow.OpenPending();
}

bool OnlineRobot::NetworkBusy() {
    return world_->onlineClient()->http().Pending() > 0;
}

void OnlineRobot::Frame(float seconds) {
    world_->Frame(seconds);
}

void OnlineRobot::Advance(int waitMs) {
    world_->onlineClient()->http().Advance(waitMs);
}

std::string OnlineRobot::LogTail(std::size_t lines) const {
    const auto& all = world_->world().log().Lines();
    // The sizes are unsigned, so the comparison keeps a short log from wrapping below zero. With
    // 30 lines and 12 asked for, the text starts at index 18; with 5 lines it starts at 0.
    const std::size_t from = all.size() > lines ? all.size() - lines : 0;
    std::string text;
    for (std::size_t i = from; i < all.size(); ++i) text += "  " + all[i] + "\n";
    return text;
}

}  // namespace torva
