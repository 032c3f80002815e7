// What the online client tells the rest of the application: a lobby list, a board state of the
// current game and the status and reply codes for the screens.
#pragma once

#include <string>

#include "core/GameState.h"
#include "core/NetRecords.h"
#include "engine/Event.h"

namespace torva {

struct NetEvents {
    Event<const NetGameLobby&> NetActionLobby;
    Event<const GameState&> NetActionOnTable;
    Event<const std::string&> NetActionMessage;
};

}  // namespace torva
