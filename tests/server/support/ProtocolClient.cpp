// The test protocol client.
#include "tests/server/support/ProtocolClient.h"

#include "engine/Json.h"

namespace torva::test {

namespace {

// Speaks the game's protocol as form posts and keeps what the answers hand out. A call builds its
// fields from the identity, game id and seat held, Send puts the access code in front and stores
// the body, and ReadReply makes a record of it where one is wanted. Login, LoginFree, Make and
// Join change the held state only on a reply that grants something, so a refusal alters nothing
// but lastBody. The usual order is Login, LoginFree for the game token, Make or Join, then polls
// and steps.
const std::string kLogin = "/multiv4/multilogin";
const std::string kGame = "/multiv4/multigame";

}  // namespace

ProtocolClient::ProtocolClient(const std::string& baseUrl, const std::string& caFile,
                               std::string accessCode)
    : http_(std::make_unique<HttpsClient>(baseUrl, caFile)),
      caFile_(caFile),
      accessCode_(std::move(accessCode)) {}

void ProtocolClient::Rebase(const std::string& baseUrl) {
    // The new HttpsClient starts with no extra headers, so lines given to SetHeaders must be set
    // again, and a reference taken from http() earlier is left dangling.
    http_ = std::make_unique<HttpsClient>(baseUrl, caFile_);
}

ProtocolClient::Form ProtocolClient::WithAccessCode(const Form& fields) const {
    Form form;
    form.emplace_back("secret_code", accessCode_);
    form.insert(form.end(), fields.begin(), fields.end());
    return form;
}

HttpsClient::Result ProtocolClient::Send(const std::string& path, const Form& fields) {
    HttpsClient::Result result =
        http_->Post(path + "?timestamp=638700000000000000", WithAccessCode(fields));
    // Stored before the caller parses the reply, so a bare code can still be read after a typed
    // call returned none; the next Send overwrites it.
    lastBody = result.body;
    return result;
}

// Empty in two cases: no whole reply, or a body that does not read as T. The HTTP status is not
// looked at.
template <class T>
std::optional<T> ProtocolClient::ReadReply(const HttpsClient::Result& result) {
    if (!result.transportOk) return std::nullopt;
    return json::Read<T>(result.body);
}

std::optional<NetDataLogin> ProtocolClient::Login(const std::string& email,
                                                  const std::string& password) {
    auto reply = ReadReply<NetDataLogin>(
        Send(kLogin + "/login.php",
             {{"login", email}, {"password", password}, {"regtoken", login.regtoken}}));
    // Only code 3 replaces the identity. The game token is left alone here; LoginFree brings it.
    if (reply && reply->error.value_or("") == "3") {
        login.netindex = reply->netindex;
        login.regtoken = reply->regtoken;
    }
    return reply;
}

std::optional<NetDataLogin> ProtocolClient::LoginFree(const std::string& netversion) {
    auto reply =
        ReadReply<NetDataLogin>(Send(kLogin + "/loginfree.php", {{"netindex", login.netindex},
                                                                 {"regtoken", login.regtoken},
                                                                 {"gametoken", login.gametoken},
                                                                 {"netversion", netversion},
                                                                 {"gamename", gamename}}));
    // Code 2 renews all three identity fields, and the client lets go of its game: -1 is the value
    // gameId starts with.
    if (reply && reply->error.value_or("") == "2") {
        login.netindex = reply->netindex;
        login.regtoken = reply->regtoken;
        login.gametoken = reply->gametoken;
        gameId = "-1";
    }
    return reply;
}

std::optional<Player> ProtocolClient::GetData() {
    return ReadReply<Player>(
        Send(kLogin + "/datagetscore.php",
             {{"scorename", scorename}, {"lang", "0"}, {"data", json::Write(Self())}}));
}

std::optional<NetDataLogin> ProtocolClient::Register(const std::string& email,
                                                     const std::string& password,
                                                     const std::string& name) {
    return ReadReply<NetDataLogin>(
        Send(kLogin + "/accountregistration.php",
             {{"login", email}, {"password", password}, {"playername", name}}));
}

std::optional<NetDataLogin> ProtocolClient::DropPassword(const std::string& password,
                                                         const std::string& email) {
    // The password goes before the login here, the reverse of Login and Register; the form keeps
    // this order.
    return ReadReply<NetDataLogin>(
        Send(kLogin + "/passworddrop.php", {{"password", password}, {"login", email}}));
}

Player ProtocolClient::Self() const {
    Player player;
    player.dataplayer.playertype = PlayerType::Online;
    player.dataplayer.playername = "device";
    // Before a Make or Join seat is -1, which goes out as 0.
    player.dataplayer.playerindex = seat < 0 ? 0 : seat;
    player.netdatalogin = login;
    // Cleared on the copy: error belongs to a reply, not to the identity being sent.
    player.netdatalogin.error.reset();
    return player;
}

GameState ProtocolClient::NewGameState(int variant, int seats) const {
    GameState state;
    state.gameSettings.indexgametype = GameType::Net;
    state.gameSettings.indexgamename = static_cast<GameName>(variant);
    // The setting counts up from two players: 2 seats give 0, 4 seats give 2.
    state.gameSettings.indexmaxplayers = seats - 2;
    state.gameSettings.indextimerstarted = 2;
    for (int i = 0; i < seats; ++i) {
        Player& player = state.players.AddNew();
        player.dataplayer.playerindex = i;
        player.dataplayer.playertype = PlayerType::Online;
        player.dataplayer.playername = "...";
        player.netdatalogin.netindex = "none";
    }
    // Self carries the seat of an earlier game, say 2 after a Join, so the index is set back to 0
    // after the copy. Needs seats to be at least 1.
    state.players.playerslist[0] = Self();
    state.players.playerslist[0].dataplayer.playerindex = 0;
    return state;
}

std::optional<DataConnect> ProtocolClient::Make(const GameState& state) {
    auto reply = ReadReply<DataConnect>(
        Send(kGame + "/gamemake.php", {{"gamename", gamename}, {"data", json::Write(state)}}));
    if (reply && !reply->dataconnect.empty()) {
        // A non-empty dataconnect is taken as the new game's id, and the maker sits in seat 0.
        gameId = reply->dataconnect;
        seat = 0;
    }
    return reply;
}

std::optional<DataConnect> ProtocolClient::Join(const std::string& joinId) {
    auto reply = ReadReply<DataConnect>(
        Send(kGame + "/gamejoin.php", {{"data", json::Write(Self())}, {"game_id", joinId}}));
    // Here dataconnect is a code, not an id as in Make: 700 means joined, and index holds the seat
    // given.
    if (reply && reply->dataconnect == "700") {
        gameId = joinId;
        seat = reply->index;
    }
    return reply;
}

std::optional<NetGameLobby> ProtocolClient::Lobby(int variant) {
    return ReadReply<NetGameLobby>(
        Send(kGame + "/gamelist.php", {{"gamename", gamename},
                                       {"regtoken", login.regtoken},
                                       {"netindex", login.netindex},
                                       {"lang", "0"},
                                       {"indexfield", std::to_string(variant)},
                                       {"ver", "1"}}));
}

ProtocolClient::Form ProtocolClient::TableFields(int turnscount) const {
    return {{"game_id", gameId},
            {"turnscount", std::to_string(turnscount)},
            {"regtoken", login.regtoken},
            {"netindex", login.netindex}};
}

ProtocolClient::Form ProtocolClient::StepFields(const GameState& state) const {
    // The sender's identity goes as a second JSON record beside the state; unlike a poll, a step
    // has no game_id field.
    NetDataLogin sender = login;
    sender.error.reset();
    return {{"data", json::Write(state)}, {"turnnetdatalogin", json::Write(sender)}};
}

std::optional<GameState> ProtocolClient::Table(int turnscount) {
    return ReadReply<GameState>(Send(kGame + "/gametable.php", TableFields(turnscount)));
}

// Returned unparsed because the body differs by outcome: a state when the move is taken, a bare
// code when it is refused. OnlineMatch tells them apart by reading it as a GameState.
HttpsClient::Result ProtocolClient::Step(const GameState& state) {
    return Send(kGame + "/gameturn.php", StepFields(state));
}

HttpsClient::Result ProtocolClient::Close() {
    // gameId and seat stay as they are after this, so a later poll still names the same game.
    return Send(
        kGame + "/gameclose.php",
        {{"netindex", login.netindex}, {"game_id", gameId}, {"gametoken", login.gametoken}});
}

HttpsClient::Result ProtocolClient::SignOut() {
    // Only the request is sent: login keeps its tokens, and later calls go on sending them.
    return Send(
        kLogin + "/loginclose.php",
        {{"netindex", login.netindex}, {"game_id", gameId}, {"gametoken", login.gametoken}});
}

HttpsClient::Result ProtocolClient::Chat(const std::string& message,
                                         const std::string& toNetindex) {
    return Send(kGame + "/gamemessage.php", {{"message", message},
                                             {"tonetindex", toNetindex},
                                             {"fromindex", login.netindex},
                                             {"game_id", gameId},
                                             {"gametoken", login.gametoken}});
}

HttpsClient::Result ProtocolClient::Like(const std::string& toNetindex) {
    return Send(
        kLogin + "/accountlike.php",
        {{"tonetindex", toNetindex}, {"netindex", login.netindex}, {"gametoken", login.gametoken}});
}

HttpsClient::Result ProtocolClient::AddFriend(const std::string& toNetindex) {
    return Send(
        kLogin + "/accountaddfriend.php",
        {{"tonetindex", toNetindex}, {"netindex", login.netindex}, {"gametoken", login.gametoken}});
}

HttpsClient::Result ProtocolClient::Claim(const std::string& toNetindex) {
    return Send(
        kLogin + "/accountsendclaim.php",
        {{"tonetindex", toNetindex}, {"netindex", login.netindex}, {"gametoken", login.gametoken}});
}

HttpsClient::Result ProtocolClient::SendScore(const Data& data) {
    return Send(kLogin + "/datasendscore.php", {{"scorename", scorename},
                                                {"netindex", login.netindex},
                                                {"data", json::Write(data)},
                                                {"gametoken", login.gametoken}});
}

std::optional<BestPlayers> ProtocolClient::TopScores(int variant) {
    // No identity field is sent, so the result does not depend on what login holds.
    return ReadReply<BestPlayers>(
        Send(kLogin + "/datagettopscores.php",
             {{"scorename", scorename}, {"lang", "0"}, {"field", std::to_string(variant)}}));
}

}  // namespace torva::test
