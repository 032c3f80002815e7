// One world's whole online client.
#include "online/OnlineClient.h"

#include <utility>

#include "engine/Scheduler.h"

namespace torva {

// Builds the online parts of one world, each after those it uses, and advances the HTTP client on
// the scheduler's frames.
HttpClientSettings HttpSettingsOf(const OnlineSettings& settings) {
    HttpClientSettings http;
    http.caFile = settings.ca_file;
    return http;
}

OnlineClient::OnlineClient(OnlineSettings settings, OnlineClientParts parts)
    : settings_(std::move(settings)),
      http_(HttpSettingsOf(settings_)),
      transport_(http_, settings_, parts.log, &parts.scheduler, &parts.clock),
      browser_(parts.log) {
    net_ = std::make_unique<NetController>(
        NetServices{parts.core, transport_, http_,
                    [this](const std::string& address) { return browser_.Open(address); },
                    std::move(parts.deviceModel)});
    link_ = std::make_unique<OnlineGameLink>(parts.server, *net_);
    // The replies first, then the polls that fall due in this frame.
    network_ = parts.scheduler.EveryFrame([this](float) {
        http_.Advance();
        return true;
    });
    net_->RunOnFrames(parts.scheduler);
}

OnlineClient::~OnlineClient() {
    // The frame callback holds `this`, so it is stopped first. The link goes before the controller
    // whose events it listens to; the transport and then the HTTP client follow as members, in
    // reverse order of declaration.
    network_.Cancel();
    link_.reset();
    net_.reset();
}

}  // namespace torva
