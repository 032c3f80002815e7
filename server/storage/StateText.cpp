// Splitting a state's JSON at the values a poll fills in, and putting them back.
#include "server/storage/StateText.h"

#include <limits>

#include "engine/Json.h"

namespace torva::server {

namespace {

// Each key carries its surrounding brace, comma and colon, so adding its length to its position
// gives the first byte of the value.
constexpr std::string_view kIdKey = "{\"netindex\":";
constexpr std::string_view kEmptyId = "\"\"";
constexpr std::string_view kSecondsKey = ",\"timestreamsecond\":";
constexpr std::string_view kZero = "0";
constexpr std::string_view kDateKey = ",\"datetimestart\":";
constexpr std::string_view kMessageKey = ",\"gameMessage\":";

// The range test comes first because substr throws when `at` lies past the end. A part that would
// run over the end compares unequal, since substr cuts it short.
bool HasAt(std::string_view text, std::size_t at, std::string_view part) {
    return at <= text.size() && text.substr(at, part.size()) == part;
}

const std::string& EmptyMessage() {
    static const std::string text = json::Write(GameMessage{});
    return text;
}

// Keeps the number within 0 and the largest int: -3 becomes 0, and 3000000000 becomes 2147483647
// where int has 32 bits.
int ClampSeconds(long long seconds) {
    if (seconds < 0) return 0;
    return seconds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(seconds);
}

}  // namespace

std::optional<StateText> StateText::FromParts(std::string text, long long atId, long long atSeconds,
                                              long long atMessage) {
    const auto size = static_cast<long long>(text.size());
    // The offsets must rise in this order and stay within the text, or the substr lengths in Reply
    // would wrap around. Equal offsets pass, and so does one equal to the size. Only positions are
    // checked here, not what stands at them.
    if (atId < 0 || atSeconds < atId || atMessage < atSeconds || atMessage > size)
        return std::nullopt;
    StateText stored;
    stored.text_ = std::move(text);
    stored.atId_ = static_cast<std::size_t>(atId);
    stored.atSeconds_ = static_cast<std::size_t>(atSeconds);
    stored.atMessage_ = static_cast<std::size_t>(atMessage);
    return stored;
}

std::optional<StateText> StateText::FromState(GameState state) {
    for (Player& player : state.players.playerslist) {
        player.netdatalogin.gametoken.clear();
        player.netdatalogin.regtoken.clear();
    }
    GameTurn& turn = state.gameTurn;
    // The three values get fixed contents so that their exact text is known below and can be
    // matched before it is cut out.
    turn.netindex = std::string();
    turn.timestreamsecond = 0;
    turn.gameMessage = GameMessage{};
    const std::string full = json::Write(state);
    const std::string turnText = json::Write(turn);
    // GameTurn is the last field of GameState, so its text closes the state's text.
    if (full.size() < turnText.size() + 1) return std::nullopt;
    // The 1 is the closing brace of the state. With 500 bytes in all and 120 for the turn, the
    // turn starts at 379 and the brace is byte 499. The size test above keeps this from wrapping.
    const std::size_t turnAt = full.size() - turnText.size() - 1;
    const std::string_view view = full;
    if (view.substr(turnAt, turnText.size()) != turnText) return std::nullopt;
    const std::size_t id = turnAt + kIdKey.size();
    if (!HasAt(view, turnAt, kIdKey) || !HasAt(view, id, kEmptyId)) return std::nullopt;
    // Only whole numbers lie between the id and the seconds, so the first match is the field.
    const std::size_t secondsKey = view.find(kSecondsKey, id);
    if (secondsKey == std::string_view::npos) return std::nullopt;
    const std::size_t seconds = secondsKey + kSecondsKey.size();
    // The date is escaped as a JSON string to learn its length in the text, which leads to the
    // message key. A missing date is looked for as an empty string.
    std::string date;
    json::AppendString(date, turn.datetimestart.value_or(""));
    const std::size_t dateKey = seconds + kZero.size();
    const std::size_t messageKey = dateKey + kDateKey.size() + date.size();
    const std::size_t message = messageKey + kMessageKey.size();
    if (!HasAt(view, seconds, kZero) || !HasAt(view, dateKey, kDateKey) ||
        !HasAt(view, dateKey + kDateKey.size(), date) || !HasAt(view, messageKey, kMessageKey) ||
        !HasAt(view, message, EmptyMessage())) {
        return std::nullopt;
    }
    StateText stored;
    stored.text_.reserve(full.size());
    stored.text_.append(view.substr(0, id));
    // Offsets are taken from the shortened text as it grows. With the id at 1000 and the seconds
    // at 1100 in the full text, atId_ is 1000 and atSeconds_ is 1098, because the two quotes are
    // gone.
    stored.atId_ = stored.text_.size();
    stored.text_.append(view.substr(id + kEmptyId.size(), seconds - id - kEmptyId.size()));
    stored.atSeconds_ = stored.text_.size();
    stored.text_.append(view.substr(dateKey, message - dateKey));
    stored.atMessage_ = stored.text_.size();
    stored.text_.append(view.substr(message + EmptyMessage().size()));
    return stored;
}

std::string StateText::Reply(std::string_view gameId, long long seconds,
                             const GameMessage& message) const {
    const std::string_view view = text_;
    std::string reply;
    // The 80 is spare room for quotes, digits and the message's own syntax. It is only a hint: a
    // longer reply makes the string grow.
    reply.reserve(text_.size() + gameId.size() + message.text.size() + 80);
    reply.append(view.substr(0, atId_));
    json::AppendString(reply, gameId);
    reply.append(view.substr(atId_, atSeconds_ - atId_));
    reply.append(std::to_string(ClampSeconds(seconds)));
    reply.append(view.substr(atSeconds_, atMessage_ - atSeconds_));
    json::AppendField(reply, message);
    reply.append(view.substr(atMessage_));
    return reply;
}

// The stored text alone is not JSON, as three keys lack their values, so neutral ones are spliced
// in before parsing. An exception from the parser becomes none.
std::optional<GameState> StateText::Read() const {
    const std::string text = Reply("", 0, GameMessage{});
    try {
        return json::Read<GameState>(text);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace torva::server
