// The platform's HTTP client: requests on libcurl's multi interface, advanced once per frame on the
// main thread, so nothing waits on the network (name resolution included) and every reply is
// handed over from Advance. Certificates are always checked; a reply body is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torva {

using FormFields = std::vector<std::pair<std::string, std::string>>;
// application/x-www-form-urlencoded, UTF-8, the fields in the given order.
std::string EncodeForm(const FormFields& fields);
// `text` with every byte but the unreserved ones (letters, digits, "-._~") as %XX, for a part of
// an address.
std::string PercentEncode(std::string_view text);

struct HttpRequest {
    bool post = true;  // false: GET
    std::string url;
    std::string body;  // the encoded form of a POST
};

struct HttpResult {
    bool completed = false;  // a whole reply arrived (any HTTP status)
    long status = 0;         // the HTTP status; 0 when no reply arrived
    std::string body;
    std::string error;        // why it did not complete; a certificate failure names the host
    long newConnections = 0;  // connections this request opened: 0 when it reused one
};

struct HttpClientSettings {
    std::string caFile;             // empty: the system's certificate store
    std::size_t maxBody = 1 << 20;  // a longer reply is a transport failure
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

class HttpClient {
public:
    using Id = std::uint64_t;
    using Done = std::function<void(const HttpResult&)>;
    // Sees every request handed over by Advance with its result, just before its `done`.
    using ReplyTap = std::function<void(const HttpRequest&, const HttpResult&)>;

    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();  // aborts what is pending; calls nothing
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never blocks; `done` runs later from Advance, exactly once unless cancelled.
    Id Send(HttpRequest request, Done done);
    void Cancel(Id id);  // its `done` never runs
    void CancelAll();
    // Once per frame; waitMs > 0 (tests, tools) waits up to that long for network activity.
    void Advance(int waitMs = 0);
    std::size_t Pending() const;
    // One observer for tests of what a client receives (bodies hold tokens: a tap never logs
    // them); an empty one removes it. Cancelled requests are not seen.
    void SetReplyTap(ReplyTap tap);

    const HttpClientSettings& settings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torva
