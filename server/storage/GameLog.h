// The game log: every stored step of a game kept as its full state, compressed, so that a
// complaint can be checked step by step; rows older than the kept days are purged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"

namespace torva::server {

class Database;
class DbSession;

class GameLog {
public:
    // A state is a few KB; a row that would inflate beyond this is refused as damaged.
    static constexpr std::size_t kMaxStateBytes = 1024 * 1024;

    // Keeps `state` as step `step` of the game, created at `now`, inside the caller's transaction
    // when `db` is one. The players' tokens are not kept. A step already kept stays as it was and
    // counts as kept, without failing the transaction. False when the statement fails or the
    // state is larger than kMaxStateBytes.
    static bool Append(DbSession& db, long long gameId, long long step, const GameState& state,
                       long long now);
    // The game's kept states in step order (none kept: empty). None when the database fails or a
    // row does not read (damaged, too large, not a state): `error`, when given, then says why and
    // names the step.
    static std::optional<std::vector<GameState>> Steps(Database& db, long long gameId,
                                                       std::string* error = nullptr);
    // Deletes every step created before `before`; how many went, none when the database fails.
    static std::optional<long long> Purge(Database& db, long long before);
};

}  // namespace torva::server
