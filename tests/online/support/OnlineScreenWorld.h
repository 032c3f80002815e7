// A whole headless game world with its online client on the live test server, driven as a person
// drives it: frames of 1/30 second, touches through the table driver, the network advanced between
// frames. Several of them run side by side in one process, each a device of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameWorld.h"
#include "engine/Subscription.h"
#include "engine/TempFolder.h"
#include "tests/e2e/TableDriver.h"
#include "tests/online/support/LiveNetTest.h"

namespace torva {
class NetController;
class Node;
}  // namespace torva

namespace torva::test {

class OnlineScreenWorld {
public:
    // A world whose online settings file names `server`; `model` names the device (and so the
    // guest). `prepare` may change the options before the world is built.
    OnlineScreenWorld(const LiveServer& server, std::string model, std::uint64_t seed = 1,
                      const std::function<void(GameWorldOptions&)>& prepare = {});
    ~OnlineScreenWorld();
    OnlineScreenWorld(const OnlineScreenWorld&) = delete;
    OnlineScreenWorld& operator=(const OnlineScreenWorld&) = delete;

    GameWorld& world() { return *world_; }
    TableDriver& driver() { return driver_; }
    NetController& net();
    CoreController& core() { return world_->core(); }
    // One frame: the network's replies handed on (waiting up to `waitMs`), then 1/30 second.
    void Step(int waitMs = 2);
    // A press and release on the control's centre.
    void Click(const Node& control) { driver_.Click(control); }

    // The codes NetActionMessage raised, oldest first.
    std::vector<std::string> messages;
    bool Heard(const std::string& code) const;

private:
    TempFolder folder_;
    std::unique_ptr<GameWorld> world_;
    TableDriver driver_;
    Subscription messageListener_;
};

// Steps every world until `done` holds or `seconds` of wall time have passed (generous: the
// machine is shared); true when `done` held.
bool Run(const std::vector<OnlineScreenWorld*>& worlds, const std::function<bool()>& done,
         double seconds = 60);
// Steps every world for `seconds` of engine time.
void RunFor(const std::vector<OnlineScreenWorld*>& worlds, double seconds);

// The live-server fixture with screen worlds.
class LiveScreenTest : public LiveNetTest {
protected:
    std::unique_ptr<OnlineScreenWorld> NewScreenWorld(
        const std::string& model, std::uint64_t seed = 1,
        const std::function<void(GameWorldOptions&)>& prepare = {}) {
        return std::make_unique<OnlineScreenWorld>(server(), model, seed, prepare);
    }
};

}  // namespace torva::test
