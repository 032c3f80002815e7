// The complaints players made, as text for the operator's command line.
#pragma once

#include <string>
#include <string_view>

namespace torva::server {

class DbSession;

class ComplaintList {
public:
    // One line per complaint, newest first: time (UTC), game id, who complained and about whom (net
    // index and name). Empty when there are none or the database fails.
    static std::string ComplaintsText(DbSession& db);

    // The text with every control character (C0, DEL, C1) and every broken UTF-8 byte replaced by
    // '?', so a stored name cannot move the cursor or forge lines in a terminal.
    static std::string TerminalSafe(std::string_view text);
    // Seconds since 1970 as "YYYY-MM-DD HH:MM:SS" in UTC.
    static std::string UtcText(long long seconds);
};

}  // namespace torva::server
