// A whole online game played through a real server by protocol clients: every client polls the
// table in turn, and the client whose seat is to move sends its legal move (LegalMoves, worked out
// from the full state in the server's database, as the game's own client would make it). The
// server makes every other step when it falls due: with the server's clock at hand the match moves
// it on a second whenever no seat has a move, else it waits for the wall clock. Records what the
// clients saw, for the tests to check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "tests/server/support/ProtocolClient.h"

namespace torva::server {
class Database;
class ServerClock;
}  // namespace torva::server

namespace torva::test {

struct MatchReport {
    bool finished = false;  // every client saw the game's end
    int acceptedSteps = 0;  // moves the server took
    int refusedSteps = 0;   // moves answered with a bare code
    int polls = 0;
    std::vector<std::string> replyBodies;  // every table reply (for secrecy checks), when kept
    std::vector<int> chatLinesSeen;        // non-empty chat lines each client received
    GameState last;                        // the final state as the first client polled it
};

class OnlineMatch {
public:
    // The clients are seated already (seat() set by make or join); the game has begun. The
    // game's database is opened at `databaseTarget`; `clock`, when given, is the server's.
    OnlineMatch(std::vector<ProtocolClient*> clients, const std::string& databaseTarget,
                server::ServerClock* clock = nullptr);
    // The same on the server's own database, which must outlive the match.
    OnlineMatch(std::vector<ProtocolClient*> clients, server::Database& db,
                server::ServerClock* clock = nullptr);
    ~OnlineMatch();

    // Polls and moves until every client has seen the end or `pollLimit` polls were made. With
    // `stopAfterSteps` > 0 it stops once that many moves were accepted.
    MatchReport Play(int pollLimit, int stopAfterSteps = 0, bool keepBodies = false);

    // What the next Play goes on from (after a restart of the server, say).
    int HighestStepSeen() const;
    // Whether the database opened.
    bool ok() const { return reader_ != nullptr; }

private:
    // The client whose seat is to move sends its move; whether one did.
    bool Move(MatchReport& report);

    std::vector<ProtocolClient*> clients_;
    std::unique_ptr<server::Database> own_;
    server::Database* reader_ = nullptr;
    server::ServerClock* clock_ = nullptr;
    std::vector<int> seen_;  // the step index each client last saw
};

}  // namespace torva::test
