// Checks of the form fields the game requests share: game ids, game names, chat lines and the
// settings of a new game. Every one of them came over the network.
#pragma once

#include <optional>
#include <string_view>

namespace torva {
struct GameState;
}

namespace torva::server {

class GameInputs {
public:
    static constexpr std::size_t kChatLimit = 200;      // characters of one chat line
    static constexpr std::size_t kGameNameLimit = 64;   // bytes of a game name
    static constexpr std::size_t kAddresseeLimit = 24;  // bytes of a chat line's addressee

    // A game id: 1 to 18 decimal digits, above 0; none otherwise ("-1", "1 OR 1=1", "abc").
    static std::optional<long long> GameId(std::string_view text);
    // A known variant number as the lobby request sends it ("0" or "1").
    static std::optional<int> Variant(std::string_view text);
    static bool GameName(std::string_view text);
    // Non-empty UTF-8 text of at most kChatLimit characters with no control characters.
    static bool ChatLine(std::string_view text);
    static bool Addressee(std::string_view text);
    // The seats and settings of a state sent to make a game: 2 to 4 seats matching the settings,
    // a known variant and every index of the settings within its table.
    static bool NewGame(const GameState& state);
};

}  // namespace torva::server
