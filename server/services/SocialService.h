// Likes, friend requests and complaints between players who have sat at one table.
#pragma once

#include <optional>

#include "server/services/HttpMessage.h"

namespace torva::server {

class Router;
class DbSession;
struct Request;
struct ServerContext;

class SocialService {
public:
    explicit SocialService(ServerContext& context) : ctx_(context) {}

    // Adds "accountlike.php", "accountaddfriend.php" and "accountsendclaim.php".
    void Register(Router& router);

private:
    // The sender and the player it names, once both are checked; a refusal reply otherwise.
    struct Pair {
        long long from = 0;
        long long to = 0;
    };
    struct PairOrReply {
        std::optional<Pair> pair;
        HttpReply refusal;
    };
    PairOrReply ReadPair(const Request& request) const;

    HttpReply Like(const Request& request) const;
    HttpReply AddFriend(const Request& request) const;
    HttpReply Complain(const Request& request) const;
    // A like or a friend request: one row per ordered pair, kept once.
    HttpReply AddOnce(const Request& request, const char* insertSql) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
