// A small HTTPS client for the server tests: one libcurl handle, so successive requests reuse one
// keep-alive connection, verifying the server against a given CA file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace torva::test {

class HttpsClient {
public:
    struct Result {
        bool transportOk = false;  // a whole reply arrived (any HTTP status)
        long status = 0;
        std::string body;
        long connectsMade = 0;  // new connections this request needed: 0 when one was reused
    };
    using Form = std::vector<std::pair<std::string, std::string>>;

    // `baseUrl` like "https://127.0.0.1:4433" (no trailing slash); an http:// URL ignores `caFile`.
    HttpsClient(std::string baseUrl, std::string caFile);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // An application/x-www-form-urlencoded POST with the fields in the given order.
    Result Post(const std::string& pathAndQuery, const Form& form);
    Result PostRaw(const std::string& pathAndQuery, const std::string& body,
                   const std::string& contentType);
    Result Get(const std::string& pathAndQuery);

    // The encoded form text that Post sends.
    std::string Encode(const Form& form);
    // Header lines ("Name: value") every later request sends, as a proxy adds them.
    void SetHeaders(std::vector<std::string> lines) { headers_ = std::move(lines); }

private:
    Result Perform(const std::string& pathAndQuery, const std::string& contentType = {});

    std::string baseUrl_;
    std::string caFile_;
    std::vector<std::string> headers_;
    void* curl_;  // CURL*, kept out of this header
};

}  // namespace torva::test
