// The lobby side of online games: making a game, joining one, and listing the waiting games.
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "core/NetRecords.h"
#include "server/services/Router.h"
#include "server/storage/StateText.h"

namespace torva::server {

class DbSession;
struct ServerContext;

class GameLobby {
public:
    explicit GameLobby(ServerContext& context) : ctx_(context) {}

    HttpReply Make(const Request& request) const;
    HttpReply Join(const Request& request) const;
    HttpReply List(const Request& request) const;

private:
    // Whether the name is the game this server serves (the gamename setting).
    bool Serves(const std::string& gamename) const;
    // The state a new game is stored with: the maker's record in seat 0, free seats elsewhere.
    static std::optional<GameState> NewGameState(DbSession& db, GameState sent, long long maker);
    // The waiting game of one lobby row, or none when it has expired (it is ended then) or does not
    // read.
    std::optional<NetGame> LobbyEntry(long long id, long long created, long long makerPoll,
                                      StateText state, long long now) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
