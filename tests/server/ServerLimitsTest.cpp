// The torva-server program under a low limit on open files: it raises its soft limit to the hard
// one, closes connections beyond its cap at once with a counted log line a second at most, and a
// player arriving while held connections fill the cap is still served.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "engine/TempFolder.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/ProtocolClient.h"
#include "tests/server/support/RawSocket.h"
#include "tests/server/support/ServerProcess.h"

namespace torva::test {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kProgram = TORVA_SERVER_PROGRAM;

// prlimit (util-linux) by its place on the PATH: the child is started without a shell.
std::string Prlimit() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(at, end - at)) / "prlimit";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = end + 1;
    }
    return "prlimit";
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Calls `attempt` until it is true, a few dozen times at most: a connection closed at the cap is a
// transport failure the game's client simply sends again.
bool Eventually(const std::function<bool()>& attempt) {
    for (int i = 0; i < 60; ++i) {
        if (attempt()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class ServerLimitsTest : public ::testing::Test {
protected:
    // A fresh server folder made by the program; the next runs serve it.
    void MakeFolder(const std::string& name) {
        dir_ = (folder_.path() / name).string();
        std::string report;
        ASSERT_EQ(RunProgram(kProgram, {"init", dir_, "--port", "0"}, report), 0) << report;
        std::smatch match;
        ASSERT_TRUE(
            std::regex_search(report, match, std::regex("secret_code *= *([A-Za-z0-9]{37})")));
        accessCode_ = match[1].str();
        ASSERT_TRUE(std::regex_search(report, match, std::regex("ca_file *= *(\\S+)")));
        caFile_ = match[1].str();
    }

    // Later lines of the settings file win over the ones init wrote. Held connections that never
    // send a byte must outlast the test.
    void AddSettings(const std::string& lines) {
        std::ofstream(std::filesystem::path(dir_) / "torva-server.conf", std::ios::app)
            << "header_timeout = 120\n"
            << lines;
    }

    // The program under `prlimit --nofile=SOFT:HARD`.
    bool RunLimited(ServerProcess& process, const std::string& nofile) {
        return process.Start(Prlimit(),
                             {"--nofile=" + nofile, kProgram, "run", dir_, "--threads", "2"},
                             dir_ + ".log");
    }

    // A guest of the process that makes a game and has its table poll answered.
    bool FreshPlayerPolls(const ServerProcess& process) {
        ProtocolClient client("https://127.0.0.1:" + std::to_string(process.Port()), caFile_,
                              accessCode_);
        const bool in = Eventually([&] {
            const auto login = client.LoginFree();
            return login && login->error == "2";
        });
        if (!in || !Eventually([&] { return client.GetData().has_value(); })) return false;
        if (!Eventually([&] {
                return client.Make(MadeOnline(GameName::Torva, 2, client.Self(), 3)).has_value();
            }))
            return false;
        return Eventually([&] { return client.Table().has_value(); });
    }

    TempFolder folder_{"torva-limits"};
    std::string dir_;
    std::string accessCode_;
    std::string caFile_;
};

// The sockets the server has closed, waiting until at least `expected` are or a safety time ends.
int ClosedByServer(std::vector<std::unique_ptr<RawSocket>>& sockets, int expected) {
    std::vector<bool> closed(sockets.size(), false);
    int count = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (count < expected && Clock::now() < giveUp) {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (!closed[i] && sockets[i]->ClosedByServer(0)) {
                closed[i] = true;
                ++count;
            }
        }
        if (count < expected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return count;
}

TEST_F(ServerLimitsTest, HeldConnectionsPastTheCapAreClosedAndAFreshPlayerIsStillServed) {
    struct Case {
        const char* what;
        const char* nofile;
        const char* settings;
        const char* limitLine;
        const char* capSource;
        int held;
    };
    const Case cases[] = {
        // 400 held connections would have run a soft limit of 256 out of descriptors.
        {"the cap derived from the raised limit", "256:512", "",
         "descriptor limit: soft 256, hard 512; soft raised to 512", "derived", 400},
        {"the cap set", "512:512", "max_connections = 40\n",
         "descriptor limit: soft 512, hard 512 (soft already at hard)", "set", 70},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFolder("server" + std::to_string(++made));
        AddSettings(c.settings);
        ServerProcess server;
        ASSERT_TRUE(RunLimited(server, c.nofile)) << server.output();
        const auto started = Clock::now();
        EXPECT_NE(server.output().find(c.limitLine), std::string::npos) << server.output();
        std::smatch match;
        const std::string startLog = server.output();
        ASSERT_TRUE(std::regex_search(
            startLog, match, std::regex(std::string("max_connections (\\d+) \\(") + c.capSource)))
            << startLog;
        const int cap = std::stoi(match[1].str());
        if (std::string(c.capSource) == "derived") {
            EXPECT_GT(cap, 256) << "the cap follows the raised limit";
            EXPECT_LT(cap, 512) << "descriptors are kept for the database and files";
        } else {
            EXPECT_EQ(cap, 40);
        }

        std::vector<std::unique_ptr<RawSocket>> held;
        for (int i = 0; i < c.held; ++i) held.push_back(std::make_unique<RawSocket>(server.Port()));
        const int closed = ClosedByServer(held, c.held - cap);
        EXPECT_GE(closed, c.held - cap) << "connections past the cap are closed at once";
        EXPECT_LE(c.held - closed, cap);

        EXPECT_TRUE(FreshPlayerPolls(server)) << server.output();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        const std::string log = server.output();
        const int capLines = CountOf(log, "max_connections " + std::to_string(cap) + " reached");
        EXPECT_GE(capLines, 1) << log;
        EXPECT_LE(capLines, seconds + 2) << "one line a second at most";
        EXPECT_EQ(CountOf(log, "accept failed"), 0) << log;
        EXPECT_EQ(CountOf(log, "Too many open files"), 0) << log;
        held.clear();
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
}

TEST_F(ServerLimitsTest, AnAcceptOutOfDescriptorsPausesWithoutFloodingTheLog) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers test whether memory is readable through a pipe of their own: with no
    // descriptor left they take every object for an invalid one and stop the server.
    GTEST_SKIP() << "a server out of descriptors cannot run under the sanitizers";
#endif
    // A cap above what the limit allows: the accepts themselves run out of descriptors.
    MakeFolder("server");
    AddSettings("max_connections = 100000\n");
    ServerProcess server;
    ASSERT_TRUE(RunLimited(server, "128:128")) << server.output();
    EXPECT_NE(
        server.output().find("max_connections 100000 (set; descriptor soft limit 128): above"),
        std::string::npos)
        << server.output();
    const auto started = Clock::now();
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 200; ++i) held.push_back(std::make_unique<RawSocket>(server.Port()));
    ASSERT_TRUE(Eventually([&] {
        return server.output().find("accept failed") != std::string::npos;
    })) << server.output();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::string log = server.output();
    EXPECT_LE(CountOf(log, "accept failed"), seconds + 2) << log;
    EXPECT_NE(log.find("Too many open files"), std::string::npos) << "the line says why";

    // Once the connections go, the server serves again.
    held.clear();
    EXPECT_TRUE(FreshPlayerPolls(server)) << server.output();
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace torva::test
