// A fixture with the real server on loopback with real TLS over a fresh SQLite file, and helpers
// that sign game worlds' online clients in on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tests/online/support/NetClientWorld.h"
#include "tests/server/support/LiveServer.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::test {

class LiveNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = std::make_unique<server::TestDatabase>(server::Backend::Sqlite);
        ASSERT_TRUE(database_->ok()) << database_->error();
        server_ = std::make_unique<LiveServer>(database_->Target());
        ASSERT_TRUE(server_->ok()) << server_->error();
    }

    LiveServer& server() { return *server_; }

    std::unique_ptr<NetClientWorld> NewWorld(const std::string& model = "QA-phone 7") {
        return std::make_unique<NetClientWorld>(*server_, model);
    }

    // A frame hook for robot runs (OnlineRunOptions::onFrame): the server's clock moves on a
    // second for every second of the worlds' time, so its stage waits and move timers pass at
    // the worlds' pace, not the machine's.
    std::function<void(float)> ServerClockFollowingWorlds() {
        return [&clock = server_->app().clock(), due = 0.0f](float seconds) mutable {
            due += seconds;
            // A little slack: ten frames of 0.1 s add up to a hair less than a second.
            for (; due > 0.999f; due -= 1) clock.Advance(1);
        };
    }

    // Waits for the code among the client's messages.
    static bool AwaitMessage(NetClientWorld& client, const std::string& code) {
        return Pump({&client}, [&] {
            for (const std::string& message : client.messages) {
                if (message == code) return true;
            }
            return false;
        });
    }

    // Signs a new world in from the start as the online panel does: a login, refused for an empty
    // configuration, then the guest sign-in.
    std::unique_ptr<NetClientWorld> SignedInGuest(const std::string& model = "QA-phone 7") {
        auto client = NewWorld(model);
        client->net().ActionTryEnter();
        EXPECT_TRUE(AwaitMessage(*client, "reg_0")) << Joined(client->messages);
        client->messages.clear();
        return client;
    }

    // An account registered and confirmed on the server, then signed in by the world's login.
    std::unique_ptr<NetClientWorld> SignedInAccount(const std::string& email,
                                                    const std::string& name) {
        EXPECT_NE(server_->NewAccount(email, name), nullptr);
        auto client = NewWorld();
        client->core().configSystem.login = email;
        client->core().configSystem.password = "secret-password";
        client->net().ActionTryEnter();
        EXPECT_TRUE(AwaitMessage(*client, "reg_2")) << Joined(client->messages);
        client->messages.clear();
        return client;
    }

    static std::string Joined(const std::vector<std::string>& codes) {
        std::string text;
        for (const std::string& code : codes) text += "\"" + code + "\" ";
        return text;
    }

    // No line of the client's log holds a secret it knows.
    void ExpectNoSecretsLogged(NetClientWorld& client) {
        const NetDataLogin& login = client.lp().netdatalogin;
        std::vector<std::string> secrets = {server_->accessCode(), login.gametoken, login.regtoken,
                                            client.core().configSystem.regtoken};
        if (!client.core().configSystem.password.empty())
            secrets.push_back(client.core().configSystem.password);
        for (const std::string& line : client.log().Lines()) {
            for (const std::string& secret : secrets) {
                if (secret.empty()) continue;
                EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in: " << line;
            }
        }
    }

private:
    std::unique_ptr<server::TestDatabase> database_;
    std::unique_ptr<LiveServer> server_;
};

}  // namespace torva::test
