// What the server may ask of an open connection without knowing whether it runs over TLS.
#pragma once

namespace torva::server {

class HttpConnection {
public:
    virtual ~HttpConnection() = default;
    // Thread-safe: queues the work on the connection's strand. Closes the connection if it is
    // between requests; one with a request in flight finishes it and closes after its reply.
    virtual void StopWhenIdle() = 0;
};

}  // namespace torva::server
