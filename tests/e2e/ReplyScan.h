// The replies one world received, scanned against the game's log: every reply that carries a
// state shows its recipient's seat only what that seat may see, and every card it does show lies
// where the server's full state of that step has it, in piles of the same counts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "tests/e2e/RecordedReplies.h"

namespace torva::test {

struct ReplyScanResult {
    int states = 0;        // replies that carried a state
    int placeholders = 0;  // hidden cards seen in them
    std::vector<std::string> problems;
};

class ReplyScan {
public:
    // `steps`: the log's full states by step index.
    static ReplyScanResult Scan(const std::vector<RecordedReply>& replies,
                                const std::map<long long, GameState>& steps);

    // The first place where `shown` shows a card other than `full` has there, or a pile of
    // another count; "" when none.
    static std::string PlaceDiffers(const CardsOnField& shown, const CardsOnField& full);

private:
    static void ScanOne(const RecordedReply& reply, const std::map<long long, GameState>& steps,
                        ReplyScanResult& result);
};

}  // namespace torva::test
