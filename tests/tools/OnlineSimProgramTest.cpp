// The robot client as a person runs it: `torva-server init` makes a server folder, `torva-server
// run` serves it as a process of its own, and `torva-sim --online DIR/client.conf --seats 3` plays
// a whole game of each variant on it, exit code 0; and without a usable settings file it says so.
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TempFolder.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/LoopbackServer.h"

namespace torva::test {
namespace {

const std::string kServer = TORVA_SERVER_PROGRAM;
const std::string kSim = TORVA_SIM_PROGRAM;

TEST(OnlineSimProgram, PlaysAWholeGameOfEachVariantOnAServerMadeByInit) {
    TempFolder folder("torva-sim-online");
    const std::string dir = (folder.path() / "server").string();
    std::string out;
    const std::string port = std::to_string(LoopbackServer::RefusingPort());
    ASSERT_EQ(RunProgram(kServer, {"init", dir, "--port", port}, out), 0) << out;
    // Stages at once: on the real clock the stage waits would make each game last minutes.
    std::ofstream(dir + "/torva-server.conf", std::ios::app) << "stage_wait = 0\ntrick_wait = 0\n";
    ServerProcess server;
    ASSERT_TRUE(server.Start(kServer, {"run", dir}, (folder.path() / "server.log").string()))
        << server.output();
    for (const char* variant : {"torva", "krevel"}) {
        SCOPED_TRACE(variant);
        const int code = RunProgram(
            kSim, {"--online", dir + "/client.conf", "--seats", "3", "--variant", variant}, out);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find(std::string("game 1: ") + variant + ", 3 seats"), std::string::npos)
            << out;
        EXPECT_NE(out.find("won by"), std::string::npos) << out;
        EXPECT_NE(out.find("games 1 of 1 played to the end on every seat"), std::string::npos)
            << out;
    }
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST(OnlineSimProgram, RefusesASettingsFileWithoutAServer) {
    TempFolder folder("torva-sim-online");
    const std::string file = (folder.path() / "client.conf").string();
    std::ofstream(file) << "host = http://plain.example\nsecret_code = x\n";
    std::string out;
    EXPECT_EQ(RunProgram(kSim, {"--online", file, "--seats", "3"}, out), 1) << out;
}

}  // namespace
}  // namespace torva::test
