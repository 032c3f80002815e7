// Request routing, the access-code check and the reply helpers.
#include "server/services/Router.h"

#include "server/services/ReplyCodes.h"
#include "server/services/Secrets.h"
#include "server/services/StorageWatch.h"

namespace torva::server {

namespace {

// Parameters after ';' are ignored, so "application/x-www-form-urlencoded; charset=utf-8" passes,
// and so does a missing type. The rest is compared exactly, case included.
bool IsFormBody(const std::string& contentType) {
    const std::string_view type = std::string_view(contentType).substr(0, contentType.find(';'));
    return type.empty() || type == "application/x-www-form-urlencoded";
}

}  // namespace

// The code goes both into the body, which the client reads, and into reply.code. The status stays
// 200 unless the caller sets another.
HttpReply CodeReply(std::string_view code, int status) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::string(code);
    reply.code = std::string(code);
    return reply;
}

HttpReply TextReply(std::string body, std::string contentType, int status) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

HttpReply Router::Handle(const HttpRequest& request) const {
    if (!watch_) return Route(request);
    // Taken before routing, or a storage failure inside the handler could fall before the mark and
    // go unnoticed.
    const std::uint64_t mark = watch_->Mark();
    HttpReply reply = Route(request);
    // After a storage failure the handler's reply is dropped, even one that reports success.
    if (!watch_->FailedSince(mark)) return reply;
    HttpReply unavailable = TextReply(std::string(), "text/plain; charset=utf-8", 503);
    unavailable.code = "503";
    return unavailable;
}

HttpReply Router::Route(const HttpRequest& request) const {
    try {
        // Form paths are looked up first, so a path registered as both form and page still needs
        // the access code.
        if (const auto form = forms_.find(request.path); form != forms_.end()) {
            return HandleForm(request, form->second);
        }
        if (const Handler* page = FindPage(request.path)) return HandlePage(request, *page);
        return CodeReply(codes::kRefused, 404);
    } catch (...) {
        return CodeReply(codes::kRefused, 500);
    }
}

std::optional<HttpReply> Router::HandleReady(const HttpRequest& request) const {
    try {
        const auto ready = readyForms_.find(request.path);
        if (ready == readyForms_.end() || request.method != "POST" ||
            !IsFormBody(request.contentType)) {
            // Each mismatch here gives none instead of an error, leaving Handle to choose the
            // right code. The checks mirror those of HandleForm and must change together with
            // them.
            return std::nullopt;
        }
        const auto form = Form::Decode(request.body);
        if (!form || accessCode_.empty() ||
            !Secrets::SameText(form->Text("secret_code"), accessCode_)) {
            return std::nullopt;
        }
        return ready->second(Request{request, *form});
    } catch (...) {
        // After an exception the request still gets its answer from the ordinary handler through
        // Handle.
        return std::nullopt;
    }
}

HttpReply Router::HandleForm(const HttpRequest& request, const Handler& handler) const {
    if (request.method != "POST") return CodeReply(codes::kRefused, 405);
    if (!IsFormBody(request.contentType)) return CodeReply(codes::kRefused, 415);
    const auto form = Form::Decode(request.body);
    // Unlike a page, which answers 400, a form that cannot be decoded gets its refusal code with
    // status 200.
    if (!form) return CodeReply(codes::kRefused);
    // Compared in constant time; an unset code on the server lets nobody in.
    const std::string sent = form->Text("secret_code");
    if (accessCode_.empty() || !Secrets::SameText(sent, accessCode_))
        return CodeReply(codes::kNotAllowed);
    // Request holds only references, here to the caller's request and the local form, so a handler
    // must not keep it after returning.
    return handler(Request{request, *form});
}

HttpReply Router::HandlePage(const HttpRequest& request, const Handler& handler) const {
    if (request.method != "GET" && request.method != "POST") return CodeReply(codes::kRefused, 405);
    // A POST uses its body alone; fields in its query are ignored.
    const std::string& fields = request.method == "POST" ? request.body : request.query;
    const auto form = Form::Decode(fields);
    if (!form) return CodeReply(codes::kRefused, 400);
    return handler(Request{request, *form});
}

const Handler* Router::FindPage(const std::string& path) const {
    if (const auto exact = pages_.find(path); exact != pages_.end()) return &exact->second;
    for (const auto& [pattern, handler] : pages_) {
        if (!pattern.empty() && pattern.back() == '*' &&
            path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0) {
            return &handler;
        }
    }
    return nullptr;
}

}  // namespace torva::server
