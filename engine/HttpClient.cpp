// The HTTP client on libcurl's multi interface. The multi handle keeps one cache of connections for
// every request, so successive requests to a host reuse one keep-alive (TLS) connection.
#include "engine/HttpClient.h"

#include <deque>
#include <map>

#include <curl/curl.h>

namespace torva {

namespace {

// Encodes form text and runs HTTP requests without blocking the caller. Send sets up a Transfer
// with its own easy handle, adds that to the shared multi handle and keeps it in `active`. Advance
// lets libcurl work, Collect turns ended transfers into Finished entries in `ready`, and Advance
// then hands these to the callbacks by way of `delivering`. A request that cannot be started goes
// straight to `ready` with an error. A cancelled id is looked for in all three places.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Read as unsigned: a negative char would give a wrong index into kHex. A space (0x20) becomes
    // %20, and a two-byte UTF-8 letter such as C3 A9 becomes %C3%A9.
    for (const unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// The host a URL names, for error texts; the whole URL when it does not read.
std::string HostOf(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string host = url;
    char* part = nullptr;
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
    }
    // libcurl allocated the part, so it is freed here after the copy; both calls accept null when
    // parsing failed.
    curl_free(part);
    curl_url_cleanup(parsed);
    return host;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    std::string out;
    AppendEncoded(out, text);
    return out;
}

std::string EncodeForm(const FormFields& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        // Non-empty text means a field came before, since even an empty field adds its '='. The
        // fields a = "1 2" and b = "" give a=1%202&b=.
        if (!text.empty()) text += '&';
        AppendEncoded(text, name);
        text += '=';
        AppendEncoded(text, value);
    }
    return text;
}

namespace {

// One request in flight: its easy handle and what it gathers.
struct Transfer {
    HttpClient::Id id = 0;
    // Not freed by the Transfer itself: whoever discards one must release the handle first,
    // normally through Drop.
    CURL* easy = nullptr;
    HttpClient::Done done;
    bool post = true;
    std::string url;
    std::string requestBody;  // libcurl reads the POST body from here while it runs
    std::string host;
    std::string body;
    std::size_t maxBody = 0;
    bool tooLong = false;
    // libcurl writes here while the handle lives; it stays empty when there is no detail to tell.
    char errorText[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of the body as it arrives. The check comes before the append,
// so the body never grows past maxBody, though it may reach it exactly.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& transfer = *static_cast<Transfer*>(target);
    const std::size_t length = size * count;
    if (transfer.body.size() + length > transfer.maxBody) {
        transfer.tooLong = true;
        return 0;  // anything short of `length` aborts the transfer
    }
    transfer.body.append(data, length);
    return length;
}

struct Finished {
    HttpClient::Id id = 0;
    HttpClient::Done done;
    HttpResult result;
    HttpRequest request;  // for the reply tap
};

// Empties the transfer by moving from it, so ResultOf has to come first.
Finished FinishedOf(Transfer& transfer, HttpResult result) {
    return {transfer.id, std::move(transfer.done), std::move(result),
            HttpRequest{transfer.post, std::move(transfer.url), std::move(transfer.requestBody)}};
}

std::string Detail(const Transfer& transfer, CURLcode code) {
    return transfer.errorText[0] != '\0' ? std::string(transfer.errorText)
                                         : std::string(curl_easy_strerror(code));
}

std::string ErrorText(const Transfer& transfer, CURLcode code) {
    // An announced length over the limit ends with CURLE_FILESIZE_EXCEEDED. A body that only
    // proves too long while arriving is stopped by WriteBody, which libcurl reports as a write
    // error, so the flag is checked as well.
    if (transfer.tooLong || code == CURLE_FILESIZE_EXCEEDED)
        return "the reply from " + transfer.host + " is longer than " +
               std::to_string(transfer.maxBody) + " bytes";
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return "the certificate of " + transfer.host +
                   " does not verify: " + Detail(transfer, code);
        case CURLE_SSL_CACERT_BADFILE:
            return "the certificate file to check " + transfer.host +
                   " cannot be read: " + Detail(transfer, code);
        case CURLE_OPERATION_TIMEDOUT:
            return transfer.host + " did not answer in time: " + Detail(transfer, code);
        default:
            return transfer.host + ": " + Detail(transfer, code);
    }
}

// Asks the easy handle for its figures, so it must run before Drop. Any HTTP status counts as
// completed: a 404 has a status and a body, and no error.
HttpResult ResultOf(Transfer& transfer, CURLcode code) {
    HttpResult result;
    long connects = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &connects);
    result.newConnections = connects;
    if (code == CURLE_OK && !transfer.tooLong) {
        result.completed = true;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &result.status);
        result.body = std::move(transfer.body);
    } else {
        result.error = ErrorText(transfer, code);
    }
    return result;
}

}  // namespace

struct HttpClient::Impl {
    HttpClientSettings settings;
    CURLM* multi = nullptr;
    // Shared by every easy handle. libcurl does not copy the list, so it must outlive them all.
    curl_slist* headers = nullptr;
    Id nextId = 1;
    std::map<Id, std::unique_ptr<Transfer>> active;
    // Finished and waiting for Advance to hand them over; `delivering` is the batch being handed.
    std::deque<Finished> ready;
    // A member, not a local of Advance, so that a callback's Cancel can still reach the rest of
    // the batch.
    std::deque<Finished> delivering;
    HttpClient::ReplyTap tap;

    bool Configure(Transfer& transfer, const HttpRequest& request) const;
    void Collect();
    // An easy handle has to leave the multi handle before it is cleaned up. The Transfer itself is
    // left for the caller to erase.
    void Drop(Transfer& transfer) const {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
    }
};

// Gives libcurl pointers into `transfer`, which therefore must not move or die while the handle is
// in use. On false the caller still has to clean up the handle.
bool HttpClient::Impl::Configure(Transfer& transfer, const HttpRequest& request) const {
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Lets Collect find the Transfer from the bare handle in a message.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Stops a reply whose length is announced up front; WriteBody covers the others.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBody));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    // Checking is never switched off: a server that does not prove its name gets no request.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 means that the certificate must name the host being asked.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (request.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer instead of copying the text. The explicit size below spares
        // it from looking for a terminating zero.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.requestBody.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(transfer.requestBody.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
}

void HttpClient::Impl::Collect() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer == nullptr) continue;
        const auto found = active.find(transfer->id);
        if (found == active.end()) continue;
        // The message is no longer valid once its handle is removed, so the code is read before
        // Drop.
        HttpResult result = ResultOf(*transfer, message->data.result);
        Drop(*transfer);
        ready.push_back(FinishedOf(*transfer, std::move(result)));
        // Last, as this destroys the Transfer the lines above read from.
        active.erase(found);
    }
}

HttpClient::HttpClient(HttpClientSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->multi = curl_multi_init();
    // No "Expect: 100-continue" round trip before a larger form.
    impl_->headers = curl_slist_append(nullptr, "Expect:");
}

// The order matters: first the easy handles, then the multi handle they belonged to, then the
// headers they pointed at.
HttpClient::~HttpClient() {
    for (auto& [id, transfer] : impl_->active) impl_->Drop(*transfer);
    impl_->active.clear();
    if (impl_->multi != nullptr) curl_multi_cleanup(impl_->multi);
    curl_slist_free_all(impl_->headers);
}

HttpClient::Id HttpClient::Send(HttpRequest request, Done done) {
    const Id id = impl_->nextId++;
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->done = std::move(done);
    transfer->post = request.post;
    // Copied, not moved, because HostOf and Configure still read request.url.
    transfer->url = request.url;
    transfer->requestBody = std::move(request.body);
    transfer->host = HostOf(request.url);
    transfer->maxBody = impl_->settings.maxBody;
    transfer->easy = impl_->multi != nullptr ? curl_easy_init() : nullptr;
    if (transfer->easy == nullptr || !impl_->Configure(*transfer, request)) {
        if (transfer->easy != nullptr) curl_easy_cleanup(transfer->easy);
        HttpResult result;
        result.error = "the request to " + transfer->host + " could not be started";
        // Queued, not called from here, so the caller has the id before `done` can run.
        impl_->ready.push_back(FinishedOf(*transfer, std::move(result)));
        return id;
    }
    // Only the pointer moves; the Transfer keeps the address that libcurl was given.
    impl_->active.emplace(id, std::move(transfer));
    return id;
}

namespace {

void Erase(std::deque<Finished>& list, HttpClient::Id id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace

// May be called from a callback. An id that is unknown or already handed over changes nothing.
void HttpClient::Cancel(Id id) {
    const auto found = impl_->active.find(id);
    if (found != impl_->active.end()) {
        impl_->Drop(*found->second);
        impl_->active.erase(found);
    }
    Erase(impl_->ready, id);
    Erase(impl_->delivering, id);
}

void HttpClient::CancelAll() {
    for (auto& [id, transfer] : impl_->active) impl_->Drop(*transfer);
    impl_->active.clear();
    impl_->ready.clear();
    impl_->delivering.clear();
}

void HttpClient::Advance(int waitMs) {
    if (impl_->multi == nullptr) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    impl_->Collect();
    // Waits only when there is nothing to deliver yet and something is still in flight.
    if (waitMs > 0 && impl_->ready.empty() && !impl_->active.empty()) {
        curl_multi_poll(impl_->multi, nullptr, 0, waitMs, nullptr);
        curl_multi_perform(impl_->multi, &running);
        impl_->Collect();
    }
    // What finished so far is handed over; what a callback starts waits for the next call. A
    // callback may send, cancel (also a later one of this batch) or cancel everything.
    impl_->delivering.insert(impl_->delivering.end(), std::make_move_iterator(impl_->ready.begin()),
                             std::make_move_iterator(impl_->ready.end()));
    impl_->ready.clear();
    while (!impl_->delivering.empty()) {
        // Taken out of the queue before the calls, so a callback that clears or changes the queue
        // leaves this entry intact.
        Finished finished = std::move(impl_->delivering.front());
        impl_->delivering.pop_front();
        if (impl_->tap) impl_->tap(finished.request, finished.result);
        if (finished.done) finished.done(finished.result);
    }
}

// Counts finished requests not yet handed over too; during a callback its own request no longer
// counts.
std::size_t HttpClient::Pending() const {
    return impl_->active.size() + impl_->ready.size() + impl_->delivering.size();
}

void HttpClient::SetReplyTap(ReplyTap tap) {
    impl_->tap = std::move(tap);
}

const HttpClientSettings& HttpClient::settings() const {
    return impl_->settings;
}

}  // namespace torva
