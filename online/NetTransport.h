// The online client's transport: the request paths on the game server, the generic request with
// its status codes, the failure counter its requests share and their re-sending, fire-and-forget
// requests, the avatar pictures, and cancelling every pending task at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/Scheduler.h"
#include "engine/sdl/Surface.h"
#include "online/OnlineSettings.h"

namespace torva {

class Clock;
class Log;

// A null picture means the default avatar ("userempty").
struct Avatar {
    SurfacePtr picture;
};

class NetTransport {
public:
    // Status codes of the generic request.
    static constexpr const char* kCompleted = "1101";
    static constexpr const char* kAttemptFailed = "1100";
    static constexpr const char* kGaveUp = "1001";
    // The server refused the request for too many attempts: HTTP 429 with the bare "1003", which
    // an older client takes for the plain refusal. Like every bare code, never sent again.
    static constexpr const char* kTooManyAttempts = "1102";

    // The HTTP client must outlive it. Without a scheduler an avatar is fetched again at once
    // instead of after 0.2 s, and the frame time in its address is 0; without a clock the
    // system's clock stamps the requests.
    NetTransport(HttpClient& http, const OnlineSettings& settings, Log& log,
                 Scheduler* scheduler = nullptr, const Clock* clock = nullptr);
    ~NetTransport();  // cancels every task it started, outside tasks excepted
    NetTransport(const NetTransport&) = delete;
    NetTransport& operator=(const NetTransport&) = delete;

    static inline const std::string dirlogin = "multiv4/multilogin";
    static inline const std::string dirgame = "multiv4/multigame";

    const std::string urllogin = "/" + dirlogin + "/login.php";
    const std::string urlloginfree = "/" + dirlogin + "/loginfree.php";
    const std::string urldroppassword = "/" + dirlogin + "/passworddrop.php";
    const std::string urlregistration = "/" + dirlogin + "/accountregistration.php";
    const std::string urlcabinet = "/" + dirlogin + "/cabinet.php";  // opened in the browser
    const std::string urlloginclose = "/" + dirlogin + "/loginclose.php";
    const std::string urldatagetscore = "/" + dirlogin + "/datagetscore.php";
    const std::string urlsendclaim = "/" + dirlogin + "/accountsendclaim.php";
    const std::string urlsendaddfriend = "/" + dirlogin + "/accountaddfriend.php";
    const std::string urlsendlike = "/" + dirlogin + "/accountlike.php";
    const std::string urldatasendscore = "/" + dirlogin + "/datasendscore.php";
    const std::string urldatagetopscore = "/" + dirlogin + "/datagettopscores.php";
    const std::string urlgamemake = "/" + dirgame + "/gamemake.php";
    const std::string urlgamejoin = "/" + dirgame + "/gamejoin.php";
    const std::string urlgamelist = "/" + dirgame + "/gamelist.php";
    const std::string urlgametable = "/" + dirgame + "/gametable.php";
    const std::string urlgameturn = "/" + dirgame + "/gameturn.php";
    const std::string urlgameclose = "/" + dirgame + "/gameclose.php";
    const std::string urlsendchat = "/" + dirgame + "/gamemessage.php";

    const OnlineSettings& settings() const { return settings_; }
    // A new form that begins with "secret_code".
    FormFields Form() const;

    // The generic request: POST `form` to the path `url`. `connecterror` gets a status code after
    // every attempt ("1101", "1100", "1102", "1001", "1002", "1003"); with `enabledresponse`,
    // `response` gets the reply read as a T after "1101" (none for an empty body; not called at all
    // for a body that is not a T). With `trysend` a transport failure sends it again while the
    // shared counter allows.
    template <class T>
    void StartNetActionRequestData(const std::string& url, FormFields form,
                                   std::function<void(std::optional<T>)> response,
                                   std::function<void(const std::string&)> connecterror,
                                   bool enabledresponse, bool trysend) {
        ReplyReader reader;
        if (enabledresponse) {
            reader = [response = std::move(response)](const std::string& body) {
                if (body.empty()) {
                    if (response) response(std::nullopt);
                    return true;
                }
                std::optional<T> record = json::Read<T>(body);
                if (!record) return false;
                if (response) response(std::move(record));
                return true;
            };
        }
        StartGeneric(url, std::move(form), std::move(reader), std::move(connecterror), trysend);
    }

    // Fire-and-forget: the reply is read and dropped; nothing is reported.
    void WebRequestPostDataShot(const std::string& url, FormFields form);
    // The sign-out: never cancelled, reply not read.
    void SendOutsideTasks(const std::string& url, FormFields form);
    // The avatar of net index `index`: none when it cannot be fetched (after `tries` re-tries), a
    // null picture (the default avatar) when what came is not a picture.
    void GetNetTexture2D(const std::string& index,
                         std::function<void(std::optional<Avatar>)> response, int tries);
    // The image task: `counttikout` re-tries were made so far, `tries` are allowed.
    void WebRequestPostImage(const std::string& url,
                             std::function<void(std::optional<Avatar>)> response, int counttikout,
                             int tries);
    // Aborts every pending task: no callback, no status code.
    void CancelTasks();
    // Tasks started and not finished (outside tasks not counted).
    std::size_t PendingTasks() const { return tasks_.size() + waits_.size(); }

    // The full address of a path: host + path + "?timestamp=" + a fresh time stamp.
    std::string StampedUrl(const std::string& path);

    bool runrepeat = true;
    int maxsendcount = 0;
    int maxsend = 10;

private:
    // Reads a completed reply's body into the caller's record and hands it on; false when the
    // body is not that record.
    using ReplyReader = std::function<bool(const std::string&)>;
    using StatusCallback = std::function<void(const std::string&)>;
    struct GenericRequest;

    void StartGeneric(const std::string& url, FormFields form, ReplyReader reader,
                      StatusCallback connecterror, bool trysend);
    void GetRequest(std::shared_ptr<GenericRequest> request);
    void WebActionRequestPost(const std::shared_ptr<GenericRequest>& request,
                              const HttpResult& result);
    void ReportTransportFailure(const std::shared_ptr<GenericRequest>& request,
                                const HttpResult& result);
    // Sends a task of this client: it is cancelled with the others.
    void SendTask(HttpRequest request, std::function<void(const HttpResult&)> done);
    std::int64_t NextStamp();
    void Report(const GenericRequest& request, const std::string& code) const;
    void RetryImageLater(const std::string& url,
                         std::function<void(std::optional<Avatar>)> response, int counttikout,
                         int tries);

    HttpClient& http_;
    OnlineSettings settings_;
    Log& log_;
    Scheduler* scheduler_;
    const Clock* clock_;
    std::unordered_set<HttpClient::Id> tasks_;
    // The avatar re-tries waiting for their 0.2 s, by number.
    std::map<std::uint64_t, TaskHandle> waits_;
    std::uint64_t nextWait_ = 0;
    std::int64_t lastStamp_ = 0;
    // Raised by CancelTasks, so a reply being handled when it comes calls nothing more.
    std::uint64_t generation_ = 0;
};

}  // namespace torva
