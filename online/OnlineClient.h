// One world's whole online client: the HTTP client checking the server's certificate, the
// transport, the NetController and its link to the game flow, advanced on every frame.
#pragma once

#include <memory>
#include <string>

#include "engine/BrowserOpener.h"
#include "engine/HttpClient.h"
#include "online/NetController.h"
#include "online/NetTransport.h"
#include "online/OnlineGameLink.h"
#include "online/OnlineSettings.h"

namespace torva {

class Clock;
class CoreController;
class Log;
class Scheduler;
class ServerController;

// The HTTP client's settings for a server of these settings: its certificate to trust.
HttpClientSettings HttpSettingsOf(const OnlineSettings& settings);

struct OnlineClientParts {
    CoreController& core;
    ServerController& server;
    Scheduler& scheduler;
    Log& log;
    const Clock& clock;
    std::string deviceModel;
};

class OnlineClient {
public:
    OnlineClient(OnlineSettings settings, OnlineClientParts parts);
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    NetController& net() { return *net_; }
    HttpClient& http() { return http_; }
    NetTransport& transport() { return transport_; }
    const OnlineSettings& settings() const { return settings_; }

private:
    OnlineSettings settings_;
    HttpClient http_;
    NetTransport transport_;
    BrowserOpener browser_;
    std::unique_ptr<NetController> net_;
    std::unique_ptr<OnlineGameLink> link_;
    TaskHandle network_;
};

}  // namespace torva
