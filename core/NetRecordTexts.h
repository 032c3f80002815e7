// The texts of the records the online client receives, cleaned for the screens as they arrive:
// players' names and the chat line. The server names each seat itself and never reads these
// texts back from a step, so the client may keep only the cleaned ones.
#pragma once

#include <cstddef>

namespace torva {

struct BestPlayers;
struct GameState;
struct NetGameLobby;
struct Player;

class NetRecordTexts {
public:
    // Room enough for any real name or phrase; a pasted book is cut.
    static constexpr std::size_t kNameChars = 40;
    static constexpr std::size_t kChatChars = 200;

    static void Clean(Player& player);
    // Every seat's name and the chat line.
    static void Clean(GameState& state);
    static void Clean(NetGameLobby& lobby);
    static void Clean(BestPlayers& best);
};

}  // namespace torva
