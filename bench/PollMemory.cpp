// Whether the online client's memory stays flat over a long game: 3,600 table polls (an hour of
// once-a-second polls) through one client in a real game of two on the real server in this
// process, on a virtual clock stepping a second at a time and pumping the network until each reply
// is in; prints the process's resident memory after 100, 1,800 and 3,600 polls.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchServer.h"
#include "core/CoreController.h"
#include "engine/Log.h"
#include "tests/online/support/NetClientWorld.h"
#include "tests/server/support/MadeOnline.h"

namespace torva {
namespace {

using test::NetClientWorld;
using test::Pump;

// The process's resident memory in KiB from /proc/self/status; -1 when it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

bool SignIn(NetClientWorld& client) {
    client.net().ActionTryEnter();
    return Pump({&client}, [&] { return client.net().repeatTikList(); });
}

// One table poll of `client` at engine second `second`, pumped until its reply is in.
bool PollOnce(NetClientWorld& client, int second) {
    const std::size_t before = client.tables.size();
    client.net().Update(second);
    const bool in = Pump(
        {&client}, [&] { return client.tables.size() > before; }, 10);
    // The test client keeps every state it hears; only the client under test counts here.
    client.tables.clear();
    client.messages.clear();
    return in;
}

int Run() {
    bench::BenchServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "the server did not start: %s\n", server.error().c_str());
        return 1;
    }
    NetClientWorld maker(server.ClientSettings(), "Bench-phone 1");
    NetClientWorld joiner(server.ClientSettings(), "Bench-phone 2");
    if (!SignIn(maker) || !SignIn(joiner)) {
        std::fprintf(stderr, "the guest sign-in did not complete\n");
        return 1;
    }
    maker.core().gameState = test::MadeOnline(GameName::Torva, 2, maker.lp(), 7);
    maker.net().ButtonGameMake();
    if (!Pump({&maker}, [&] { return maker.net().repeatTikOntable(); })) {
        std::fprintf(stderr, "the online game was not made\n");
        return 1;
    }
    joiner.net().ButtonGameJoin(maker.net().game_id());
    if (!Pump({&joiner}, [&] { return joiner.net().repeatTikOntable(); })) {
        std::fprintf(stderr, "the second client did not join\n");
        return 1;
    }
    std::printf("%8s %10s %8s %8s %9s\n", "polls", "VmRSS_KiB", "pending", "tasks", "log_lines");
    int failed = 0;
    for (int poll = 1; poll <= 3600; ++poll) {
        if (!PollOnce(maker, poll)) ++failed;
        // The second seat polls too, or the server marks it left after some seconds.
        if (poll % 5 == 0) PollOnce(joiner, poll / 5);
        if (poll == 100 || poll == 1800 || poll == 3600) {
            std::printf("%8d %10ld %8zu %8zu %9zu\n", poll, ResidentKiB(), maker.http().Pending(),
                        maker.transport().PendingTasks(), maker.log().Lines().size());
        }
    }
    std::printf("polls without a reply: %d\n", failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace torva

int main() {
    return torva::Run();
}
