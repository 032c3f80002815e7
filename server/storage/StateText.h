// A game's state kept as reply-ready JSON text. It is written when the state changes; the three
// values that differ from reply to reply (the game's id, the seconds of the current wait and the
// chat line) are cut out and their byte offsets kept, so a poll splices them in without reading
// the state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/GameState.h"

namespace torva::server {

class StateText {
public:
    StateText() = default;
    // Rebuilds a stored text; none when the offsets do not fit it.
    static std::optional<StateText> FromParts(std::string text, long long atId, long long atSeconds,
                                              long long atMessage);
    // The state's text with every seat's tokens emptied; none when the record layout is not the
    // one this class knows (a change of GameTurn's fields shows here, in the tests).
    static std::optional<StateText> FromState(GameState state);

    // The whole state's JSON with the three values put in.
    std::string Reply(std::string_view gameId, long long seconds, const GameMessage& message) const;
    // The stored state (with an empty game id, 0 seconds and an empty chat line); none when the
    // text does not read.
    std::optional<GameState> Read() const;

    const std::string& text() const { return text_; }
    long long atId() const { return static_cast<long long>(atId_); }
    long long atSeconds() const { return static_cast<long long>(atSeconds_); }
    long long atMessage() const { return static_cast<long long>(atMessage_); }

private:
    std::string text_;
    std::size_t atId_ = 0;
    std::size_t atSeconds_ = 0;
    std::size_t atMessage_ = 0;
};

}  // namespace torva::server
