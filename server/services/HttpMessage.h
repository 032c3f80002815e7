// One HTTP request as the handlers see it, and the reply they give. Plain values: the transport
// fills a request from the wire and writes a reply back; nothing here knows about sockets.
#pragma once

#include <string>

namespace torva::server {

struct HttpRequest {
    std::string method;       // "GET", "POST", ...
    std::string path;         // the target's path, percent escapes left as sent, no query
    std::string query;        // the text after '?', without it; empty when none
    std::string contentType;  // the Content-Type header, as sent
    std::string body;
    std::string peer;  // the remote address as text ("127.0.0.1", "::1"), for rate limits
    // Every X-Forwarded-For line joined by ", ", as sent (cut at its left end when very long);
    // believed only from a trusted proxy (ClientAddress).
    std::string forwardedFor;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    // What the log line names as the reply's code (a reply code, a status code, or empty).
    std::string code;
};

}  // namespace torva::server
