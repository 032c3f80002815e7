// Make, join, the polls, the step and the close request.
#include "online/NetGames.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/CoreController.h"
#include "core/NetRecordTexts.h"
#include "core/NewGame.h"
#include "core/SeatView.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "online/NetEvents.h"
#include "online/NetTransport.h"

namespace torva {

namespace {

constexpr std::size_t kGameIdLimit = 64;

// The application's version text read as a whole number; 0 when it is not one.
int VersionNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

bool IsIdCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
}

// A lobby entry the screens can show: a real game id and a seat count a game can have.
bool Listable(const NetGame& game) {
    const int seats = game.players.Count();
    return seats >= 2 && seats <= kSeatLimit && game.gameTurn.netindex &&
           NetGames::IsGameId(*game.gameTurn.netindex);
}

}  // namespace

NetGames::NetGames(CoreController& core, NetTransport& transport, NetEvents& events)
    : core_(core), transport_(transport), events_(events) {}

bool NetGames::IsGameId(const std::string& text) {
    if (text.empty() || text.size() > kGameIdLimit) return false;
    for (const char c : text) {
        if (!IsIdCharacter(c)) return false;
    }
    return true;
}

void NetGames::Relay(const std::string& code) {
    events_.NetActionMessage.Invoke(code);
}

void NetGames::StopPolls() {
    repeatTikList = false;
    repeatTikOntable = false;
    ++epoch_;
}

void NetGames::BackToLobbyUnlessDone(const std::string& code, int epoch) {
    if (epoch != epoch_) return;
    // "1101" is followed by the reply itself when it reads; any other code means none will come.
    if (code == "1101") {
        unreadAnswer_ = epoch;
        return;
    }
    StartLobbyPoll();
}

void NetGames::DropUnreadAnswer() {
    if (unreadAnswer_ < 0) return;
    if (unreadAnswer_ == epoch_) {
        core_.log().Write("make or join answered with no record: back to the lobby");
        StartLobbyPoll();
    }
    unreadAnswer_ = -1;
}

void NetGames::ButtonGameMake() {
    repeatTikList = false;
    transport_.CancelTasks();
    const int epoch = ++epoch_;
    GameState& state = core_.gameState;
    state.gameSettings.version = VersionNumber(core_.versiontext());
    FormFields form = transport_.Form();
    form.emplace_back("gamename", transport_.settings().gamename);
    form.emplace_back("data", json::Write(state));
    core_.log().Write("try make online game...");
    transport_.StartNetActionRequestData<DataConnect>(
        transport_.urlgamemake, std::move(form),
        [this, epoch](std::optional<DataConnect> reply) { OnMade(reply, epoch); },
        [this, epoch](const std::string& code) { BackToLobbyUnlessDone(code, epoch); }, true,
        false);
}

void NetGames::OnMade(const std::optional<DataConnect>& reply, int epoch) {
    if (epoch != epoch_) return;
    unreadAnswer_ = -1;
    if (!reply) {
        StartLobbyPoll();
        return;
    }
    if (!IsGameId(reply->dataconnect)) {
        core_.log().Write("make reply without a game id refused");
        StartLobbyPoll();
        return;
    }
    game_id = reply->dataconnect;
    repeatTikOntable = true;
    core_.log().Write("игра создана, id: " + game_id);
}

void NetGames::ButtonGameJoin(const std::string& joinId) {
    if (!IsGameId(joinId)) {
        core_.log().Write("join refused: not a game id");
        return;
    }
    repeatTikList = false;
    transport_.CancelTasks();
    // The counters of an earlier game would skip or refuse the states of this one.
    NewGame(core_).DropCounts();
    const int epoch = ++epoch_;
    FormFields form = transport_.Form();
    form.emplace_back("data", json::Write(core_.localplayer));
    form.emplace_back("game_id", joinId);
    transport_.StartNetActionRequestData<DataConnect>(
        transport_.urlgamejoin, std::move(form),
        [this, joinId, epoch](std::optional<DataConnect> reply) { OnJoined(reply, joinId, epoch); },
        [this, epoch](const std::string& code) { BackToLobbyUnlessDone(code, epoch); }, true,
        false);
}

int NetGames::ListedSeats(const std::string& joinId) const {
    for (const NetGame& game : lastLobby_.netgameslist) {
        if (game.gameTurn.netindex == joinId) return game.players.Count();
    }
    return 0;
}

void NetGames::OnJoined(const std::optional<DataConnect>& reply, const std::string& joinId,
                        int epoch) {
    if (epoch != epoch_) return;
    unreadAnswer_ = -1;
    if (!reply) {
        StartLobbyPoll();
        return;
    }
    if (reply->dataconnect == "700") {
        // Seat 0 is the maker's; a joiner's seat lies among the others of the game it joined.
        const int listed = ListedSeats(joinId);
        const int seats = listed > 0 ? listed : kSeatLimit;
        if (reply->index < 1 || reply->index >= seats) {
            core_.log().Write("join refused: seat " + std::to_string(reply->index) +
                              " is not one of the game's seats");
            StartLobbyPoll();
            return;
        }
        game_id = joinId;
        core_.localplayer.dataplayer.playerindex = reply->index;
        repeatTikOntable = true;
    } else if (reply->dataconnect == "701") {
        Relay("701");
        StartLobbyPoll();
    }
}

void NetGames::TikList() {
    const int epoch = epoch_;
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    FormFields form = transport_.Form();
    form.emplace_back("gamename", transport_.settings().gamename);
    form.emplace_back("regtoken", login.regtoken);
    form.emplace_back("netindex", login.netindex);
    form.emplace_back("lang", "0");
    form.emplace_back("indexfield", std::to_string(ToInt(core_.configSystem.indexgamename)));
    form.emplace_back("ver", core_.versiontext());
    transport_.StartNetActionRequestData<NetGameLobby>(
        transport_.urlgamelist, std::move(form),
        [this, epoch](std::optional<NetGameLobby> lobby) {
            if (lobby) OnLobby(std::move(*lobby), epoch);
        },
        [this, epoch](const std::string& code) {
            if (epoch == epoch_) Relay(code);
        },
        true, false);
}

void NetGames::OnLobby(NetGameLobby lobby, int epoch) {
    if (epoch != epoch_) return;
    std::vector<NetGame>& games = lobby.netgameslist;
    const auto unlistable = std::remove_if(games.begin(), games.end(),
                                           [](const NetGame& game) { return !Listable(game); });
    if (unlistable != games.end()) {
        core_.log().Write("lobby: " + std::to_string(games.end() - unlistable) +
                          " malformed games left out");
        games.erase(unlistable, games.end());
    }
    NetRecordTexts::Clean(lobby);
    lastLobby_ = lobby;
    events_.NetActionLobby.Invoke(lastLobby_);
}

void NetGames::TikOntable() {
    const int epoch = epoch_;
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    FormFields form = transport_.Form();
    form.emplace_back("game_id", game_id);
    form.emplace_back("turnscount", std::to_string(core_.flagslocal.turnscount));
    form.emplace_back("regtoken", login.regtoken);
    form.emplace_back("netindex", login.netindex);
    transport_.StartNetActionRequestData<GameState>(
        transport_.urlgametable, std::move(form),
        [this, sentFor = game_id, epoch](std::optional<GameState> state) {
            if (state) OnTable(std::move(*state), sentFor, epoch);
        },
        [this, epoch](const std::string& code) {
            if (epoch == epoch_) Relay(code);
        },
        true, false);
}

void NetGames::OnTable(GameState state, const std::string& sentFor, int epoch) {
    if (epoch != epoch_) return;
    // The server names the game in every state it sends; a state of another game is not ours.
    if (state.gameTurn.netindex.value_or("") != sentFor || sentFor != game_id) {
        core_.log().Write("table state of another game dropped");
        return;
    }
    NetRecordTexts::Clean(state);
    events_.NetActionOnTable.Invoke(state);
}

void NetGames::Turn() {
    const int epoch = epoch_;
    FormFields form = transport_.Form();
    // Only what the seat may see: the cards this client imagines elsewhere stay here.
    const int seat = core_.localplayer.dataplayer.playerindex;
    form.emplace_back("data", json::Write(SeatView::Of(core_.gameState, seat)));
    form.emplace_back("turnnetdatalogin", json::Write(core_.localplayer.netdatalogin));
    const int step = core_.gameState.gameTurn.gameturnindex;
    transport_.StartNetActionRequestData<GameState>(
        transport_.urlgameturn, std::move(form),
        [this, sentFor = game_id, epoch](std::optional<GameState> state) {
            if (state) OnStepReply(std::move(*state), sentFor, epoch);
        },
        [this, epoch, step](const std::string& code) {
            if (epoch != epoch_) return;
            if (code == "1003") TakeStepAgain(step);
            Relay(code);
        },
        true, true);
}

void NetGames::TakeStepAgain(int step) {
    // The move stays on this table only; the next poll's state of the same step is applied as
    // new, so the turn opens again instead of waiting for a step the server never took.
    FlagsLocal& flags = core_.flagslocal;
    if (step < 2 || flags.turnscount != step) return;
    flags.turnscount = step - 1;
    core_.log().Write("step " + std::to_string(step) + " refused: its state is taken again");
}

void NetGames::OnStepReply(GameState state, const std::string& sentFor, int epoch) {
    // A receipt naming no game (a server that answers a step with its number only) carries no
    // state: the next poll brings it.
    if (!state.gameTurn.netindex) return;
    OnTable(std::move(state), sentFor, epoch);
}

void NetGames::SendClose() {
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    FormFields form = transport_.Form();
    form.emplace_back("netindex", login.netindex);
    form.emplace_back("game_id", game_id);
    form.emplace_back("gametoken", login.gametoken);
    // Outside the task list: the sign-in that follows cancels every pending task.
    transport_.SendOutsideTasks(transport_.urlgameclose, std::move(form));
}

void NetGames::StopTiks() {
    transport_.CancelTasks();
    StopPolls();
    transport_.runrepeat = false;
    core_.log().Write("StopTiks");
}

void NetGames::SwapTicksToList() {
    repeatTikOntable = false;
    repeatTikList = true;
}

void NetGames::Update(double engineSeconds) {
    DropUnreadAnswer();
    // NaN compares false: a broken clock polls nothing.
    if (!(engineSeconds >= nextUpdate)) return;
    const double whole = std::floor(std::min(engineSeconds, static_cast<double>(INT_MAX - 1)));
    nextUpdate = static_cast<int>(whole) + 1;
    if (repeatTikList) TikList();
    if (repeatTikOntable) TikOntable();
}

}  // namespace torva
