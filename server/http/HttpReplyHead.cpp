// Reply head text.
#include "server/http/HttpReplyHead.h"

#include <charconv>

#include <boost/beast/http/status.hpp>

namespace torva::server {
namespace {

// Writes the status line and headers straight into the caller's string. FormatReplyHead settles
// the status first, since the reason phrase and the presence of Content-Length depend on it, then
// adds the headers that apply and the closing blank line.
bool IsHeaderValue(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
    }
    return true;
}

void AppendNumber(std::string& out, std::size_t value) {
    // The largest 64-bit value has 20 digits, so the conversion fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

int UsableStatus(int status) {
    // A 1xx status such as 101 is interim, not a final reply, and becomes 500.
    return status >= 200 && status <= 999 ? status : 500;
}

bool StatusHasNoBody(int status) {
    return status == 204 || status == 304;
}

void FormatReplyHead(const ReplyHeadFields& fields, std::string& out) {
    namespace http = boost::beast::http;
    const int status = UsableStatus(fields.status);
    out.assign("HTTP/1.1 ");
    AppendNumber(out, static_cast<std::size_t>(status));
    out += ' ';
    out += http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
    out += "\r\nCache-Control: no-store\r\n";
    if (!fields.contentType.empty() && IsHeaderValue(fields.contentType)) {
        out += "Content-Type: ";
        out += fields.contentType;
        out += "\r\n";
    }
    if (!StatusHasNoBody(status)) {
        out += "Content-Length: ";
        AppendNumber(out, fields.contentLength);
        out += "\r\n";
    }
    // HTTP/1.1 keeps a connection open by default, so for such a client only a close has to be
    // said.
    if (!fields.keepAlive) {
        out += "Connection: close\r\n";
    } else if (fields.clientHttp10) {
        out += "Connection: keep-alive\r\n";
    }
    out += "\r\n";
}

}  // namespace torva::server
