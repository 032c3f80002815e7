// The avatar pictures, "/image/users/av" + net index + ".png": a drawn default picture for every
// player that exists.
#pragma once

#include <optional>
#include <string_view>

#include "server/services/HttpMessage.h"

namespace torva::server {

class Router;
struct Request;
struct ServerContext;

class AvatarService {
public:
    explicit AvatarService(ServerContext& context) : ctx_(context) {}

    void Register(Router& router);

    // The net index a picture path names; none for anything but "/image/users/av<digits>.png".
    static std::optional<long long> NetIndexOfPath(std::string_view path);

private:
    HttpReply Picture(const Request& request) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
