// Routes a request to its handler. Form paths live under the two protocol directories: they take a
// POST form whose "secret_code" must match the server's access code before any handler runs. Page
// paths (the account page, pictures, letter links) take no access code.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "server/services/Form.h"
#include "server/services/HttpMessage.h"

namespace torva::server {

class StorageWatch;

inline constexpr std::string_view kLoginDirectory = "/multiv4/multilogin";
inline constexpr std::string_view kGameDirectory = "/multiv4/multigame";

struct Request {
    const HttpRequest& http;
    const Form& form;  // the POST form (or, for a page, the query's fields)
};

using Handler = std::function<HttpReply(const Request&)>;
// A reply ready without waiting for anything (no database), or none.
using ReadyFormHandler = std::function<std::optional<HttpReply>(const Request&)>;

class Router {
public:
    explicit Router(std::string accessCode) : accessCode_(std::move(accessCode)) {}

    // A protocol path such as "/multiv4/multigame/gametable.php".
    void Form(const std::string& path, Handler handler) { forms_[path] = std::move(handler); }
    // A page path, exact ("/cabinet.php") or, when it ends in '*', a prefix ("/image/users/av*").
    void Page(const std::string& path, Handler handler) { pages_[path] = std::move(handler); }

    // From now on a request during which storage failed is answered 503 with an empty body: a
    // transport failure the client tries again, not a reply code it would act on.
    void Watch(StorageWatch& watch) { watch_ = &watch; }
    // A form path's answer when it is ready at once (the path's Form handler answers otherwise).
    void ReadyForm(const std::string& path, ReadyFormHandler handler) {
        readyForms_[path] = std::move(handler);
    }

    // Never throws: a handler's exception becomes a 500.
    HttpReply Handle(const HttpRequest& request) const;
    // The reply of a request to a ready form path with the right access code, when it is ready
    // at once; none for every other request, which Handle then answers. Never throws.
    std::optional<HttpReply> HandleReady(const HttpRequest& request) const;

private:
    HttpReply Route(const HttpRequest& request) const;
    HttpReply HandleForm(const HttpRequest& request, const Handler& handler) const;
    HttpReply HandlePage(const HttpRequest& request, const Handler& handler) const;
    const Handler* FindPage(const std::string& path) const;

    std::string accessCode_;
    StorageWatch* watch_ = nullptr;
    std::map<std::string, Handler, std::less<>> forms_;
    std::map<std::string, Handler, std::less<>> pages_;
    std::map<std::string, ReadyFormHandler, std::less<>> readyForms_;
};

// Reply helpers.
HttpReply CodeReply(std::string_view code, int status = 200);
HttpReply TextReply(std::string body, std::string contentType, int status = 200);

template <json::Record T>
HttpReply RecordReply(const T& record, std::string_view code) {
    HttpReply reply;
    reply.body = json::Write(record);
    reply.code = std::string(code);
    return reply;
}

}  // namespace torva::server
