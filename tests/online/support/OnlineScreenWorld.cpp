// Headless game worlds with their online clients on the live test server.
#include "tests/online/support/OnlineScreenWorld.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "engine/HttpClient.h"
#include "online/NetController.h"
#include "online/OnlineClient.h"

namespace torva::test {

namespace {

// Runs whole headless games against the live test server, one fixed frame at a time. Building a
// world writes its settings file, lets the caller adjust the options and starts recording message
// codes. Step then moves the network and the game together, and Run and RunFor repeat it over
// several worlds, bounded by wall time and by engine time.
constexpr float kFrame = 1.0f / 30;

std::filesystem::path WriteSettings(const LiveServer& server, const TempFolder& folder) {
    const OnlineSettings settings = SettingsOf(server);
    const std::filesystem::path file = folder.path() / "client.conf";
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a world reads it.
    std::ofstream(file) << "host = " << settings.host << "\n"
                        << "gamename = " << settings.gamename << "\n"
                        << "scorename = " << settings.scorename << "\n"
                        << "secret_code = " << settings.secret_code << "\n"
                        << "ca_file = " << settings.ca_file << "\n";
    return file;
}

GameWorldOptions OptionsFor(const LiveServer& server, const TempFolder& folder,
                            const std::string& model, std::uint64_t seed) {
    GameWorldOptions options = HeadlessGame(folder, seed);
    options.onlineSettings = WriteSettings(server, folder);
    options.deviceModel = model;
    return options;
}

}  // namespace

OnlineScreenWorld::OnlineScreenWorld(const LiveServer& server, std::string model,
                                     std::uint64_t seed,
                                     const std::function<void(GameWorldOptions&)>& prepare)
    : folder_("torva-screen-world"),
      world_([&] {
          // Uses folder_, which must therefore stay declared before world_.
          GameWorldOptions options = OptionsFor(server, folder_, model, seed);
          // Runs last, so a caller's choices override the headless defaults.
          if (prepare) prepare(options);
          return std::make_unique<GameWorld>(std::move(options));
      }()),
      driver_(*world_) {
    // net() goes through this client, so without one the constructor stops before subscribing.
    if (world_->onlineClient() == nullptr) {
        ADD_FAILURE() << "the world has no online client";
        return;
    }
    messageListener_ = net().NetActionMessage.Subscribe(
        [this](const std::string& code) { messages.push_back(code); });
}

OnlineScreenWorld::~OnlineScreenWorld() {
    messageListener_ = {};
    world_.reset();
}

NetController& OnlineScreenWorld::net() {
    return world_->onlineClient()->net();
}

void OnlineScreenWorld::Step(int waitMs) {
    // The network goes first, so replies that have arrived can act in this same frame.
    if (OnlineClient* client = world_->onlineClient()) client->http().Advance(waitMs);
    world_->Frame(kFrame);
}

bool OnlineScreenWorld::Heard(const std::string& code) const {
    return std::find(messages.begin(), messages.end(), code) != messages.end();
}

bool Run(const std::vector<OnlineScreenWorld*>& worlds, const std::function<bool()>& done,
         double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (OnlineScreenWorld* world : worlds) world->Step();
    }
    return true;
}

void RunFor(const std::vector<OnlineScreenWorld*>& worlds, double seconds) {
    // Counts engine time, not wall time: 1 second is 30 steps however long they take.
    for (double t = 0; t < seconds; t += kFrame) {
        for (OnlineScreenWorld* world : worlds) world->Step();
    }
}

}  // namespace torva::test
