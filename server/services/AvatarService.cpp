// Serves avatars. The path part is read as digits only, so it can never name a file.
#include "server/services/AvatarService.h"

#include <string>

#include "server/services/Identity.h"
#include "server/services/PngEncoder.h"
#include "server/services/Router.h"
#include "server/services/ServerContext.h"
#include "server/storage/Database.h"

namespace torva::server {

namespace {

// Turns a picture path into a PNG drawn on request. A GET goes from the path to a net index, then
// to a lookup in the players table, and after that the picture is painted and encoded. Nothing is
// painted for an index that has no player row.
constexpr std::string_view kPrefix = "/image/users/av";
constexpr std::string_view kSuffix = ".png";

HttpReply NotFound() {
    HttpReply reply = TextReply("not found\n", "text/plain; charset=utf-8", 404);
    reply.code = "404";
    return reply;
}

}  // namespace

void AvatarService::Register(Router& router) {
    router.Page(std::string(kPrefix) + "*",
                [this](const Request& request) { return Picture(request); });
}

std::optional<long long> AvatarService::NetIndexOfPath(std::string_view path) {
    // The size test needs at least one character between prefix and suffix: 15 + 4 bytes are
    // refused, 20 pass. It also keeps the length subtraction below from wrapping.
    if (path.size() <= kPrefix.size() + kSuffix.size() || !path.starts_with(kPrefix) ||
        !path.ends_with(kSuffix)) {
        return std::nullopt;
    }
    return Identity::ParseNetIndex(
        path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size()));
}

HttpReply AvatarService::Picture(const Request& request) const {
    if (request.http.method != "GET") return TextReply("", "text/plain; charset=utf-8", 405);
    const auto netindex = NetIndexOfPath(request.http.path);
    if (!netindex) return NotFound();
    const SqlResult found = ctx_.db.Exec("SELECT 1 FROM players WHERE netindex = $1", {*netindex});
    // A failed query and an absent player both answer 404.
    if (!found.ok || found.Empty()) return NotFound();
    const auto png = PngEncoder::Encode(AvatarPainter::Paint(*netindex));
    if (!png) return TextReply("", "text/plain; charset=utf-8", 500);
    HttpReply reply = TextReply(*png, "image/png");
    reply.code = "200";
    return reply;
}

}  // namespace torva::server
