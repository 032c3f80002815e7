// Handlers driven as the server drives them: one ServerContext and Router over a test database,
// requests built as a client builds them (a POST form with "secret_code" first), no network.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "server/services/HttpMessage.h"
#include "server/services/Router.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"

namespace torva::server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

class HandlerHarness {
public:
    explicit HandlerHarness(Database& db);

    ServerContext& ctx() { return ctx_; }
    Router& router() { return router_; }
    ServerClock& clock() { return clock_; }
    ServerLog& log() { return log_; }

    // A protocol request: POST of "secret_code" and then `fields`, in that order.
    HttpReply Post(const std::string& path, const FormFields& fields);
    // A page request: GET with `fields` as the query, or POST with them as the body.
    HttpReply GetPage(const std::string& path, const FormFields& fields = {});
    HttpReply PostPage(const std::string& path, const FormFields& fields);

    static std::string Encode(const FormFields& fields);

private:
    ServerConfig config_;
    ServerLog log_;
    ServerClock clock_;
    ServerContext ctx_;
    Router router_;
};

// A game row and its seats, as the game requests leave them: `seated` holds the net index of each
// seat in order (0 for a free seat). Answers the game's id.
long long AddTestGame(DbSession& db, int variant, int status, const std::string& stateJson,
                      const std::vector<long long>& seated);

}  // namespace torva::server
