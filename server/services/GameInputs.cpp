// Limits of the game requests' form fields.
#include "server/services/GameInputs.h"

#include "core/GameState.h"
#include "core/GameVariant.h"
#include "server/services/Form.h"
#include "server/services/Identity.h"

namespace torva::server {

namespace {

// Decides whether the fields of a game request are within their limits. The checks keep no state
// and answer yes or no, or the parsed number. The text checks share IsCleanText and
// HasControlCharacter, while NewGame builds on Within, whose bounds are both included.
bool Within(int value, int low, int high) {
    return value >= low && value <= high;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // char may be signed: without the cast, bytes from 0x80 up could be negative and pass for
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Continuation bytes (10xxxxxx) are not counted, so C3 A9 counts once. This needs
        // well-formed UTF-8, which ChatLine checks first.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace

std::optional<long long> GameInputs::GameId(std::string_view text) {
    return Identity::ParseNetIndex(text);
}

std::optional<int> GameInputs::Variant(std::string_view text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
    const int variant = text[0] - '0';
    if (!GameNameOf(variant)) return std::nullopt;
    return variant;
}

bool GameInputs::GameName(std::string_view text) {
    return !text.empty() && text.size() <= kGameNameLimit && IsCleanText(text) &&
           !HasControlCharacter(text);
}

// A code point takes at most 4 bytes, so the 800-byte limit refuses no line that the count of 200
// would accept.
bool GameInputs::ChatLine(std::string_view text) {
    // Checked in bytes first, so a huge line is not walked.
    return !text.empty() && text.size() <= kChatLimit * 4 && IsCleanText(text) &&
           !HasControlCharacter(text) && CodePointCount(text) <= kChatLimit;
}

bool GameInputs::Addressee(std::string_view text) {
    // Empty text passes, so a chat request without "tonetindex" is accepted.
    return text.size() <= kAddresseeLimit && IsCleanText(text) && !HasControlCharacter(text);
}

bool GameInputs::NewGame(const GameState& state) {
    const GameSettings& settings = state.gameSettings;
    const int seats = state.players.Count();
    return Within(seats, 2, 4) && seats == settings.MaxPlayers() &&
           Within(settings.indexmaxplayers, 0, 2) && VariantOf(settings) != nullptr &&
           Within(settings.indextimerstarted, 0, static_cast<int>(kTimerList.size()) - 1) &&
           Within(settings.indexpenaltyscore, 0, 2) && Within(settings.indexrubber, 0, 1) &&
           Within(settings.indexlevelbot, 0, 3);
}

}  // namespace torva::server
