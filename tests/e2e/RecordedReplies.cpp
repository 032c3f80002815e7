// The replies of one world's online client, recorded for the tests.
#include "tests/e2e/RecordedReplies.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"

namespace torva::test {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit; PercentDecode relies on that sign to
// tell an escape from a plain '%'.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A step names its sender inside the login record it carries.
std::string SenderOf(const std::string& form) {
    const std::string netindex = RecordedReplies::FormValue(form, "netindex");
    if (!netindex.empty()) return netindex;
    const auto login =
        json::Read<NetDataLogin>(RecordedReplies::FormValue(form, "turnnetdatalogin"));
    return login ? login->netindex : "";
}

}  // namespace

RecordedReplies::RecordedReplies(HttpClient& http) : http_(http) {
    // The tap captures this object, so the destructor must take it off, and the client has to
    // outlive the recorder. Failed requests are kept too, with completed false.
    http_.SetReplyTap([this](const HttpRequest& request, const HttpResult& result) {
        replies_.push_back(
            {PathOf(request.url), SenderOf(request.body), result.completed, result.body});
    });
}

RecordedReplies::~RecordedReplies() {
    http_.SetReplyTap({});
}

int RecordedReplies::CountOf(const std::string& name) const {
    int count = 0;
    for (const RecordedReply& reply : replies_) {
        // The size check comes first because the unsigned subtraction would wrap for a path
        // shorter than the name.
        if (reply.path.size() >= name.size() &&
            reply.path.compare(reply.path.size() - name.size(), name.size(), name) == 0) {
            ++count;
        }
    }
    return count;
}

std::string RecordedReplies::PathOf(const std::string& url) {
    const size_t scheme = url.find("://");
    // With "https" the "://" is found at 5 and the search starts at 8, past both its slashes;
    // otherwise the path would begin inside them.
    const size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return "/";
    const size_t query = url.find('?', start);
    return url.substr(start, query == std::string::npos ? std::string::npos : query - start);
}

std::string RecordedReplies::FormValue(const std::string& body, const std::string& name) {
    size_t at = 0;
    while (at <= body.size()) {
        // The last field has no '&' after it, so the body's end closes it, and the next start lies
        // past the loop's bound.
        const size_t end = std::min(body.find('&', at), body.size());
        const std::string field = body.substr(at, end - at);
        const size_t equals = field.find('=');
        // Splitting comes before decoding, so an escaped '&' or '=' stays inside its value. The
        // first field of a repeated name wins.
        if (PercentDecode(field.substr(0, equals)) == name) {
            return equals == std::string::npos ? "" : PercentDecode(field.substr(equals + 1));
        }
        at = end + 1;
    }
    return "";
}

}  // namespace torva::test
