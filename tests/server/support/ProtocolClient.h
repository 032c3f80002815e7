// One player's side of the online protocol, for tests and load tools: the requests a game client
// sends, with the fields in its order, and the records it reads back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameState.h"
#include "core/NetRecords.h"
#include "core/ScoreController.h"
#include "tests/server/support/HttpsClient.h"

namespace torva::test {

class ProtocolClient {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    ProtocolClient(const std::string& baseUrl, const std::string& caFile, std::string accessCode);

    // The bare reply of a form request to a protocol path (the access code goes first).
    HttpsClient::Result Send(const std::string& path, const Form& fields);
    // The whole form Send posts: the access code, then the fields.
    Form WithAccessCode(const Form& fields) const;

    // The fields of a table poll and of a step as Table and Step send them (for load tools that
    // replay them).
    Form TableFields(int turnscount = 0) const;
    Form StepFields(const GameState& state) const;

    std::optional<NetDataLogin> Login(const std::string& email, const std::string& password);
    // The guest sign-in with the identity held; keeps the identity it answers.
    std::optional<NetDataLogin> LoginFree(const std::string& netversion = "1");
    std::optional<Player> GetData();
    std::optional<NetDataLogin> Register(const std::string& email, const std::string& password,
                                         const std::string& name);
    std::optional<NetDataLogin> DropPassword(const std::string& password, const std::string& email);

    // The player's record as the client holds it (what join and make send).
    Player Self() const;
    // A bare waiting online game: this player in seat 0, the others free, no card dealt yet (the
    // game's own menu makes a fuller one: MadeOnline).
    GameState NewGameState(int variant, int seats) const;
    std::optional<DataConnect> Make(const GameState& state);
    std::optional<DataConnect> Join(const std::string& gameId);
    std::optional<NetGameLobby> Lobby(int variant);
    // None when the reply is not a state (its body is in lastBody).
    std::optional<GameState> Table(int turnscount = 0);
    HttpsClient::Result Step(const GameState& state);
    HttpsClient::Result Close();
    HttpsClient::Result SignOut();
    HttpsClient::Result Chat(const std::string& message, const std::string& toNetindex);
    HttpsClient::Result Like(const std::string& toNetindex);
    HttpsClient::Result AddFriend(const std::string& toNetindex);
    HttpsClient::Result Claim(const std::string& toNetindex);
    HttpsClient::Result SendScore(const Data& data);
    std::optional<BestPlayers> TopScores(int variant);

    NetDataLogin login;         // the identity of the last sign-in
    std::string gameId = "-1";  // the game made or joined
    int seat = -1;              // the seat given by make (0) or join
    std::string lastBody;       // the body of the last reply
    std::string gamename = "torva";
    std::string scorename = "torva";

    HttpsClient& http() { return *http_; }
    // Talks to a server at another address from now on (a restarted one), keeping the identity.
    void Rebase(const std::string& baseUrl);

private:
    template <class T>
    std::optional<T> ReadReply(const HttpsClient::Result& result);

    std::unique_ptr<HttpsClient> http_;
    std::string caFile_;
    std::string accessCode_;
};

}  // namespace torva::test
