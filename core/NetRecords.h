// The records of the online protocol that the game records do not already cover: the short reply
// of make, join, step and close, and the lobby list. Client and server share them.
#pragma once

#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/FieldList.h"

namespace torva {

struct DataConnect {
    std::string error;
    std::string dataconnect;
    int index = 0;

    TORVA_FIELDS(DataConnect, error, dataconnect, index)
};

// One open game of the lobby.
struct NetGame {
    Players players;
    GameSettings gameSettings;
    GameTurn gameTurn;

    TORVA_FIELDS(NetGame, players, gameSettings, gameTurn)
};

struct NetGameLobby {
    std::vector<int> indexfield;
    std::vector<NetGame> netgameslist = {NetGame{}};

    TORVA_FIELDS(NetGameLobby, indexfield, netgameslist)
};

}  // namespace torva
