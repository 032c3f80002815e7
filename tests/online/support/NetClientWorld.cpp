// A test world's online client.
#include "tests/online/support/NetClientWorld.h"

#include <chrono>

#include "online/OnlineClient.h"
#include "tests/server/support/LiveServer.h"

namespace torva::test {

// Builds a test world's online client from a live server's settings and drives its network by
// hand. The constructor sets up the HTTP client, then the transport over it, then the controller,
// and copies what the controller's events raise into public vectors. Pump advances the clients in
// turn until a condition holds, and Drain is Pump with "nothing pending" as the condition.
OnlineSettings SettingsOf(const LiveServer& server) {
    OnlineSettings settings;
    settings.host = server.BaseUrl();
    settings.gamename = "torva";
    settings.scorename = "torva";
    settings.secret_code = server.accessCode();
    settings.ca_file = server.CaFile();
    settings.eula_ru = "https://example.org/eula-ru";
    settings.eula_en = "https://example.org/eula-en";
    settings.privacy_ru = "https://example.org/privacy-ru";
    settings.privacy_en = "https://example.org/privacy-en";
    settings.site = "https://example.org/";
    return settings;
}

NetClientWorld::NetClientWorld(const LiveServer& server, std::string deviceModel)
    : NetClientWorld(SettingsOf(server), std::move(deviceModel)) {}

// http_ and transport_ are made from settings_ and world_, so those two must stay declared before
// them in the class.
NetClientWorld::NetClientWorld(OnlineSettings settings, std::string deviceModel)
    : settings_(std::move(settings)),
      http_(HttpSettingsOf(settings_)),
      transport_(http_, settings_, world_.log(), nullptr, &world_.clock()) {
    net_ = std::make_unique<NetController>(NetServices{world_.core(), transport_, http_,
                                                       [this](const std::string& address) {
                                                           // Takes the browser's place: the address is recorded
                                                           // and success reported, so no page opens during a
                                                           // test.
                                                           opened.push_back(address);
                                                           return true;
                                                       },
                                                       std::move(deviceModel)});
    NetController& net = *net_;
    subscriptions_.push_back(net.NetActionMessage.Subscribe(
        [this](const std::string& code) { messages.push_back(code); }));
    subscriptions_.push_back(net.NetActionLobby.Subscribe(
        [this](const NetGameLobby& lobby) { lobbies.push_back(lobby); }));
    subscriptions_.push_back(net.NetActionOnTable.Subscribe(
        [this](const GameState& state) { tables.push_back(state); }));
}

NetClientWorld::~NetClientWorld() {
    // The listeners capture this and belong to the controller's events, so they are dropped while
    // the controller still exists.
    subscriptions_.clear();
    net_.reset();
}

bool Pump(const std::vector<NetClientWorld*>& clients, const std::function<bool()>& done,
          double seconds) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // The condition is tested before the clock, so one that already holds succeeds even with zero
    // seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        for (NetClientWorld* client : clients) client->http().Advance(5);
    }
    return true;
}

bool Drain(const std::vector<NetClientWorld*>& clients, double seconds) {
    return Pump(
        clients,
        [&clients] {
            for (NetClientWorld* client : clients) {
                // A reply may be handed over while the transport still has work from it, so both
                // counts must be zero for every client.
                if (client->http().Pending() > 0 || client->transport().PendingTasks() > 0)
                    return false;
            }
            return true;
        },
        seconds);
}

}  // namespace torva::test
