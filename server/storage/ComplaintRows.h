// Rows of the complaints table with the names of both players.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace torva::server {

class DbSession;

struct ComplaintRow {
    long long created = 0;
    long long gameId = 0;
    long long fromNetindex = 0;
    std::optional<std::string> fromName;  // none when the player is gone
    long long toNetindex = 0;
    std::optional<std::string> toName;
};

class ComplaintRows {
public:
    // Every complaint, newest first; empty when there are none or the database fails.
    static std::vector<ComplaintRow> All(DbSession& db);
};

}  // namespace torva::server
