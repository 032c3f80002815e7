// The server's own record of a player, as every reply that carries players shows it: name, net
// index, account standing, friends, likers and scores; tokens always empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/GameState.h"

namespace torva::server {

class DbSession;

class PlayerRecords {
public:
    // The record of that player; none when there is none or the database fails.
    static std::optional<Player> Load(DbSession& db, long long netindex);
    // The player's friends: those it asked who asked it back.
    static std::vector<int> Friends(DbSession& db, long long netindex);
    static std::vector<int> Likers(DbSession& db, long long netindex);
    // Whether both are activated accounts that have sat at one table.
    static bool HaveMet(DbSession& db, long long first, long long second);

    // The record of a free seat.
    static Player FreeSeat();
    // A name kept to what every screen can show: cut to 20 characters, then only Russian letters
    // а-я and А-Я, Latin letters and digits are kept.
    static std::string CleanName(std::string_view text);
};

}  // namespace torva::server
