// The cleaning of received records.
#include "core/NetRecordTexts.h"

#include "core/GameState.h"
#include "core/NetRecords.h"
#include "core/ScoreController.h"
#include "engine/DisplayText.h"

namespace torva {

// Passes the names and chat lines of received records through DisplayText::Clean and writes the
// result back in place, each kind with its own length limit. The overloads for a state, a lobby
// and the best list clean their players through this one.
void NetRecordTexts::Clean(Player& player) {
    std::string& name = player.dataplayer.playername;
    name = DisplayText::Clean(name, kNameChars);
}

void NetRecordTexts::Clean(GameState& state) {
    for (Player& player : state.players.playerslist) Clean(player);
    std::string& line = state.gameTurn.gameMessage.text;
    line = DisplayText::Clean(line, kChatChars);
}

// Unlike a single state, a lobby carries seats and a chat line in every listed game.
void NetRecordTexts::Clean(NetGameLobby& lobby) {
    for (NetGame& game : lobby.netgameslist) {
        for (Player& player : game.players.playerslist) Clean(player);
        std::string& line = game.gameTurn.gameMessage.text;
        line = DisplayText::Clean(line, kChatChars);
    }
}

void NetRecordTexts::Clean(BestPlayers& best) {
    for (Player& player : best.players) Clean(player);
}

}  // namespace torva
