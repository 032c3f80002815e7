// The test HTTPS client over libcurl.
#include "tests/server/support/HttpsClient.h"

#include <curl/curl.h>

namespace torva::test {
namespace {

// Sends requests through one libcurl handle kept for the client's lifetime, so connections can be
// reused and connectsMade tells whether a request opened a new one. PostRaw and Get choose the
// method, then Perform adds the URL, headers and TLS checks, runs the transfer and fills the
// Result. Options stay on the handle between requests, so calls on one client must not overlap.
constexpr long kTimeoutSeconds = 30;

// May run several times for one reply; returning fewer bytes than were given would make libcurl
// abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

CURL* Handle(void* curl) {
    return static_cast<CURL*>(curl);
}

}  // namespace

HttpsClient::HttpsClient(std::string baseUrl, std::string caFile)
    : baseUrl_(std::move(baseUrl)), caFile_(std::move(caFile)), curl_(curl_easy_init()) {}

HttpsClient::~HttpsClient() {
    curl_easy_cleanup(Handle(curl_));
}

std::string HttpsClient::Encode(const Form& form) {
    std::string text;
    for (const auto& [name, value] : form) {
        if (!text.empty()) text += '&';
        for (const std::string* part : {&name, &value}) {
            // For an empty part the length is 0, which makes libcurl measure the text itself and
            // still give "".
            char* escaped =
                curl_easy_escape(Handle(curl_), part->data(), static_cast<int>(part->size()));
            if (escaped != nullptr) text += escaped;
            curl_free(escaped);
            // Compares addresses, not text, so a field with equal name and value still becomes
            // "a=a".
            if (part == &name) text += '=';
        }
    }
    return text;
}

HttpsClient::Result HttpsClient::Post(const std::string& pathAndQuery, const Form& form) {
    return PostRaw(pathAndQuery, Encode(form), "application/x-www-form-urlencoded");
}

HttpsClient::Result HttpsClient::PostRaw(const std::string& pathAndQuery, const std::string& body,
                                         const std::string& contentType) {
    CURL* curl = Handle(curl_);
    if (curl == nullptr) return {};
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so body must outlive the transfer; the explicit
    // size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    return Perform(pathAndQuery, contentType);
}

HttpsClient::Result HttpsClient::Get(const std::string& pathAndQuery) {
    CURL* curl = Handle(curl_);
    if (curl == nullptr) return {};
    // Switches the handle back after an earlier POST.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return Perform(pathAndQuery);
}

HttpsClient::Result HttpsClient::Perform(const std::string& pathAndQuery,
                                         const std::string& contentType) {
    CURL* curl = Handle(curl_);
    Result result;
    curl_slist* headers = nullptr;
    if (!contentType.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    for (const std::string& line : headers_) headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const std::string url = baseUrl_ + pathAndQuery;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsuitable with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    result.transportOk = curl_easy_perform(curl) == CURLE_OK;
    // Stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &result.connectsMade);
    // Both targets end with this call, so the handle must not keep pointing at them.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return result;
}

}  // namespace torva::test
