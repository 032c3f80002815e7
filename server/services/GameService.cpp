// The paths of the online-game requests.
#include "server/services/GameService.h"

#include <string>

#include "server/services/Router.h"

namespace torva::server {

namespace {

// Joins by plain concatenation, so `file` has to begin with its own slash.
std::string GamePath(const char* file) {
    return std::string(kGameDirectory) + file;
}

}  // namespace

std::string GameService::TablePath() {
    return GamePath("/gametable.php");
}

// Each handler captures this service by pointer, so the service has to outlive the router's use of
// them.
void GameService::Register(Router& router) const {
    router.Form(GamePath("/gamemake.php"), [this](const Request& r) { return lobby_.Make(r); });
    router.Form(GamePath("/gamejoin.php"), [this](const Request& r) { return lobby_.Join(r); });
    router.Form(GamePath("/gamelist.php"), [this](const Request& r) { return lobby_.List(r); });
    router.Form(TablePath(), [this](const Request& r) { return table_.Poll(r); });
    // Same path as the form above: this one replies when memory alone is enough, and when it gives
    // none, Poll does the work.
    router.ReadyForm(TablePath(), [this](const Request& r) { return table_.PollFromMemory(r); });
    router.Form(GamePath("/gameturn.php"), [this](const Request& r) { return steps_.Step(r); });
    router.Form(GamePath("/gameclose.php"), [this](const Request& r) { return exits_.Leave(r); });
    router.Form(GamePath("/gamemessage.php"), [this](const Request& r) { return chat_.Send(r); });
    // Signing out runs the same handler as closing a game, under the login directory's path.
    router.Form(std::string(kLoginDirectory) + "/loginclose.php",
                [this](const Request& r) { return exits_.Leave(r); });
}

}  // namespace torva::server
