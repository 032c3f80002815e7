// The account page a player opens in the browser from the game: "cabinet.php?token=NETINDEX_TOKEN
// &lang=0|1". Shows the name, the scores per variant, friends and likers, and changes the name.
#pragma once

#include <optional>
#include <string>

#include "server/services/HttpMessage.h"

namespace torva::server {

class Router;
struct CabinetModel;
struct Request;
struct ServerContext;

class CabinetPage {
public:
    explicit CabinetPage(ServerContext& context) : ctx_(context) {}

    // Adds the page at "/multiv4/multilogin/cabinet.php" (GET shows it, POST changes the name).
    void Register(Router& router);

private:
    HttpReply Handle(const Request& request) const;
    // The player the token "netindex_gametoken" proves; none otherwise.
    std::optional<long long> Prove(const std::string& token) const;
    // The model of the page; none when the player cannot be read.
    std::optional<CabinetModel> Model(long long netindex, bool russian,
                                      const std::string& token) const;
    // Changes the name; the note to show on the page and whether it is an error.
    std::pair<std::string, bool> Rename(long long netindex, const std::string& sentName,
                                        bool russian) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
