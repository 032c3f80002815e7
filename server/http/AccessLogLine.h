// The one log line a request leaves: method, path, HTTP status, reply code and time taken. Never
// the query or the body, which can carry tokens and passwords.
#pragma once

#include <string>
#include <string_view>

namespace torva::server {

// "POST /games/join 200 700 1.4ms"; an empty method, path or code shows as "-". Control characters
// become '?' and a long path is cut, so a client cannot forge or flood log lines.
std::string FormatAccessLogLine(std::string_view method, std::string_view path, int status,
                                std::string_view code, double milliseconds);

}  // namespace torva::server
