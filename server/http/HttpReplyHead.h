// The status line and headers of a reply, written as text into a buffer the connection reuses, so a
// reply costs no header allocations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torva::server {

struct ReplyHeadFields {
    int status = 200;
    std::string_view contentType;
    std::size_t contentLength = 0;
    bool keepAlive = true;
    bool clientHttp10 = false;  // an HTTP/1.0 client needs keep-alive said out loud
};

// The status a reply may carry: a final status of three digits, otherwise 500.
int UsableStatus(int status);
// True when a reply with this status carries no body (204, 304).
bool StatusHasNoBody(int status);
// Replaces `out` with the head, ending with the blank line. A content type with control
// characters is left out rather than let it split the header.
void FormatReplyHead(const ReplyHeadFields& fields, std::string& out);

}  // namespace torva::server
