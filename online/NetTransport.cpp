// The online client's transport: attempts, status codes, the shared counter, avatars, cancelling.
#include "online/NetTransport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/sdl/PictureDecoder.h"
#include "online/WebRequestHelper.h"

namespace torva {

namespace {

// Posts forms to the game server and turns what comes back into status codes. StartGeneric packs a
// request, GetRequest sends it, WebActionRequestPost sorts the reply, and ReportTransportFailure
// may hand the same request back to GetRequest. All generic requests share maxsendcount, so one
// request's failures use up the attempts of another. Posts and avatar fetches sent through
// SendTask can be aborted by CancelTasks; SendOutsideTasks goes round it.
constexpr double kImageRetrySeconds = 0.2;
// A reply body is logged only this far: it is the server's text, and may be long.
constexpr std::size_t kLoggedBody = 200;
constexpr long kTooManyRequests = 429;

// The whole body must equal the code. "1001" is also the text of kGaveUp, so a status callback
// gets the same string for both.
bool IsServerCode(const std::string& body) {
    return body == "1001" || body == "1002" || body == "1003";
}

// A reply of status 399 still counts as delivered, one of 400 does not.
bool TransportFailed(const HttpResult& result) {
    return !result.completed || result.status >= 400;
}

std::string WhyFailed(const HttpResult& result) {
    return result.completed ? "HTTP " + std::to_string(result.status) : result.error;
}

// A body of 350 bytes becomes its first 200 and "...", 203 in all.
std::string Shortened(const std::string& body) {
    return body.size() <= kLoggedBody ? body : body.substr(0, kLoggedBody) + "...";
}

}  // namespace

// Shared between the attempts: each pending reply's callback holds it, so the form is still there
// for a re-send.
struct NetTransport::GenericRequest {
    std::string url;  // the path; the host and a fresh time stamp are added to every attempt
    FormFields form;
    ReplyReader reader;  // empty when the reply is not read
    StatusCallback connecterror;
    bool trysend = false;
};

NetTransport::NetTransport(HttpClient& http, const OnlineSettings& settings, Log& log,
                           Scheduler* scheduler, const Clock* clock)
    : http_(http), settings_(settings), log_(log), scheduler_(scheduler), clock_(clock) {}

// Pending replies and waits hold a bare `this`, so they must be dropped before the members go.
NetTransport::~NetTransport() {
    CancelTasks();
}

FormFields NetTransport::Form() const {
    return FormFields{{"secret_code", settings_.secret_code}};
}

std::string NetTransport::StampedUrl(const std::string& path) {
    return settings_.host + path + "?timestamp=" + std::to_string(NextStamp());
}

// Stamps strictly increase. After 500, a clock reading of 900 gives 900, but a reading of 500 or
// 480 gives 501.
std::int64_t NetTransport::NextStamp() {
    const TimePoint now = clock_ != nullptr ? clock_->Now() : std::chrono::system_clock::now();
    // Two requests in one tick (or on a stopped test clock) still carry different numbers.
    lastStamp_ = std::max(WebRequestHelper::Timestamp(now), lastStamp_ + 1);
    return lastStamp_;
}

void NetTransport::SendTask(HttpRequest request, std::function<void(const HttpResult&)> done) {
    auto id = std::make_shared<HttpClient::Id>(0);
    // `done` runs from a later Advance, never from Send, so the id is known by then.
    *id = http_.Send(std::move(request), [this, id, done = std::move(done)](const HttpResult& r) {
        // Taken out before `done` runs, so a CancelTasks called from `done` no longer meets this
        // finished id.
        tasks_.erase(*id);
        done(r);
    });
    tasks_.insert(*id);
}

void NetTransport::StartGeneric(const std::string& url, FormFields form, ReplyReader reader,
                                StatusCallback connecterror, bool trysend) {
    // While this is false, WebActionRequestPost drops replies without a status code. A new request
    // switches it on again, for older requests still pending too.
    runrepeat = true;
    auto request = std::make_shared<GenericRequest>();
    request->url = url;
    request->form = std::move(form);
    request->reader = std::move(reader);
    request->connecterror = std::move(connecterror);
    request->trysend = trysend;
    GetRequest(std::move(request));
}

// Each attempt builds a new post from the kept request: the same form under a newer stamp.
void NetTransport::GetRequest(std::shared_ptr<GenericRequest> request) {
    HttpRequest post = WebRequestHelper::PostWithTimestamp(settings_.host + request->url,
                                                           request->form, NextStamp());
    SendTask(std::move(post),
             [this, request](const HttpResult& result) { WebActionRequestPost(request, result); });
}

void NetTransport::Report(const GenericRequest& request, const std::string& code) const {
    if (request.connecterror) request.connecterror(code);
}

void NetTransport::WebActionRequestPost(const std::shared_ptr<GenericRequest>& request,
                                        const HttpResult& result) {
    if (!runrepeat) return;
    // Checked before the status: a 429 with the body "1003" would otherwise count as a transport
    // failure and could be sent again. A bare code leaves the shared counter as it is.
    if (result.completed && IsServerCode(result.body)) {
        const bool tooMany = result.status == kTooManyRequests && result.body == "1003";
        Report(*request, tooMany ? kTooManyAttempts : result.body);
        return;
    }
    if (TransportFailed(result)) {
        ReportTransportFailure(request, result);
        return;
    }
    // Remembered before the callback, which may call CancelTasks.
    const std::uint64_t generation = generation_;
    Report(*request, kCompleted);
    // One success clears the count for every generic request, whichever of them had failed.
    maxsendcount = 0;
    // A status callback that cancelled the tasks ends this reply too.
    if (!request->reader || generation != generation_) return;
    // By now the caller has had "1101"; a body of the wrong kind is only logged, with no further
    // code.
    if (!request->reader(result.body)) log_.Write("not the expected record from " + request->url);
}

void NetTransport::ReportTransportFailure(const std::shared_ptr<GenericRequest>& request,
                                          const HttpResult& result) {
    // The path and the reply, never the form: it carries the access code and passwords.
    log_.Write(request->url + ": " + WhyFailed(result) +
               (result.body.empty() ? std::string() : " " + Shortened(result.body)));
    const std::uint64_t generation = generation_;
    Report(*request, kAttemptFailed);
    // Counted even when the callback has just cancelled the tasks. From 0 with `maxsend` 10,
    // failures 1 to 10 allow a re-send and the 11th reports "1001", so a request with `trysend`
    // makes 11 attempts. If others have already brought the count to 7, it makes 4.
    ++maxsendcount;
    if (generation != generation_) return;
    if (maxsendcount <= maxsend) {
        log_.Write("1100- try= " + std::to_string(maxsendcount) +
                   " max= " + std::to_string(maxsend));
        // Sent again at once, with no wait. Without `trysend` the request ends here, having
        // reported just "1100".
        if (request->trysend) GetRequest(request);
    } else {
        Report(*request, kGaveUp);
    }
}

void NetTransport::WebRequestPostDataShot(const std::string& url, FormFields form) {
    SendTask(WebRequestHelper::PostWithTimestamp(settings_.host + url, form, NextStamp()),
             [](const HttpResult&) {});
}

// The id is not kept, so CancelTasks cannot reach it, and the callback captures nothing of this
// object.
void NetTransport::SendOutsideTasks(const std::string& url, FormFields form) {
    http_.Send(WebRequestHelper::PostWithTimestamp(settings_.host + url, form, NextStamp()),
               [](const HttpResult&) {});
}

void NetTransport::GetNetTexture2D(const std::string& index,
                                   std::function<void(std::optional<Avatar>)> response, int tries) {
    char frame[32];
    // Four decimals, as in "0.0167". The text stays the same through the re-tries of one avatar;
    // only the time stamp changes.
    std::snprintf(frame, sizeof frame, "%.4f",
                  scheduler_ != nullptr ? static_cast<double>(scheduler_->DeltaTime()) : 0.0);
    // The index comes from the server: encoded, it cannot leave the picture's name.
    const std::string url =
        settings_.host + "/image/users/av" + PercentEncode(index) + ".png?" + frame;
    WebRequestPostImage(url, std::move(response), 0, tries);
}

void NetTransport::WebRequestPostImage(const std::string& url,
                                       std::function<void(std::optional<Avatar>)> response,
                                       int counttikout, int tries) {
    SendTask(WebRequestHelper::TextureWithTimestamp(url, NextStamp()),
             [this, url, response, counttikout, tries](const HttpResult& result) {
                 if (TransportFailed(result)) {
                     log_.Write("no avatar: " + WhyFailed(result));
                     // With `tries` 2 the picture is fetched at most three times, with
                     // `counttikout` 0, 1 and 2; the third failure answers with none.
                     if (counttikout < tries) {
                         RetryImageLater(url, response, counttikout + 1, tries);
                     } else if (response) {
                         response(std::nullopt);
                     }
                     return;
                 }
                 Avatar avatar{PictureDecoder::DecodePng(result.body)};
                 if (!avatar.picture) log_.Write("нет картинки");
                 if (response) response(std::move(avatar));
             });
}

void NetTransport::RetryImageLater(const std::string& url,
                                   std::function<void(std::optional<Avatar>)> response,
                                   int counttikout, int tries) {
    if (scheduler_ == nullptr) {
        WebRequestPostImage(url, std::move(response), counttikout, tries);
        return;
    }
    // The number lets the waiting callback find and erase its own entry in `waits_`.
    const std::uint64_t number = nextWait_++;
    waits_[number] = scheduler_->After(
        kImageRetrySeconds,
        [this, number, url, response = std::move(response), counttikout, tries]() mutable {
            // Erased before the fetch goes out, so PendingTasks counts the re-try once, as a task.
            waits_.erase(number);
            WebRequestPostImage(url, std::move(response), counttikout, tries);
        });
}

// `maxsendcount` and `runrepeat` stay as they are, so earlier failures still count against the
// next request.
void NetTransport::CancelTasks() {
    for (const HttpClient::Id id : tasks_) http_.Cancel(id);
    tasks_.clear();
    for (auto& [number, wait] : waits_) wait.Cancel();
    waits_.clear();
    ++generation_;
}

}  // namespace torva
