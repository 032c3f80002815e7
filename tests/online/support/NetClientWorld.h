// One game world's online client for tests: a world, its HTTP client verifying the live server's
// certificate, the transport and the NetController, with what its events raised recorded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/NetRecords.h"
#include "engine/HttpClient.h"
#include "engine/Subscription.h"
#include "online/NetController.h"
#include "online/NetTransport.h"
#include "online/OnlineSettings.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

class LiveServer;

class NetClientWorld {
public:
    NetClientWorld(const LiveServer& server, std::string deviceModel = "QA-phone 7");
    // A client of another server (a loopback one written in a test).
    NetClientWorld(OnlineSettings settings, std::string deviceModel);
    ~NetClientWorld();

    CoreController& core() { return world_.core(); }
    Player& lp() { return world_.core().localplayer; }
    Log& log() { return world_.log(); }
    TestWorld& world() { return world_; }
    HttpClient& http() { return http_; }
    NetTransport& transport() { return transport_; }
    NetController& net() { return *net_; }

    std::vector<std::string> messages;  // NetActionMessage, in order
    std::vector<NetGameLobby> lobbies;  // NetActionLobby
    std::vector<GameState> tables;      // NetActionOnTable
    std::vector<std::string> opened;    // addresses given to the browser

private:
    TestWorld world_;
    OnlineSettings settings_;
    HttpClient http_;
    NetTransport transport_;
    std::unique_ptr<NetController> net_;
    std::vector<Subscription> subscriptions_;
};

// The settings a client of the live server uses: its address, access code and certificate.
OnlineSettings SettingsOf(const LiveServer& server);

// Advances every client's network until `done` holds or `seconds` of wall time have passed (a
// generous bound: the machine is shared); true when `done` held.
bool Pump(const std::vector<NetClientWorld*>& clients, const std::function<bool()>& done,
          double seconds = 60);
// Advances until no request of the clients is pending.
bool Drain(const std::vector<NetClientWorld*>& clients, double seconds = 60);

}  // namespace torva::test
