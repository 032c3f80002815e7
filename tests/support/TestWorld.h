// A world for tests and benchmarks: real engine services, a seeded random source, a fixed clock and
// a real SQLite preference store in a fresh temporary folder that is removed afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreController.h"
#include "engine/CredentialStore.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/TempFolder.h"

namespace torva::test {

class TestWorld {
public:
    explicit TestWorld(std::uint64_t seed = 1, std::string version = "test-1");

    CoreController& core() { return *core_; }
    GameState& state() { return core_->gameState; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Clock& clock() { return clock_; }
    PreferenceStore& preferences() { return *preferences_; }
    CredentialStore& credentials() { return credentials_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Closes the store and opens the same file again, as a restart of the program would. The
    // credential store stays, as the keyring it stands for outlives the program.
    void ReopenStore();

private:
    TempFolder folder_;
    Log log_;
    Random random_;
    Clock clock_;
    std::unique_ptr<PreferenceStore> preferences_;
    std::string version_;
    // In memory only: a test world never reaches the person's keyring.
    CredentialStore credentials_;
    std::unique_ptr<CoreController> core_;
};

// A card by suit and face value (2 ... 14), with the rank and price the deck gives it.
Card MakeCard(int suit, int face);
// Cards written compactly: "9S KS 10H AT 6C" with suits S=0, H=1, C=2, T=3 (T for the test trump).
std::vector<Card> ParseCards(const std::string& text);
std::string CardsText(const std::vector<Card>& cards);
// A pile of the cards written as for ParseCards.
Cards Pile(const std::string& text);

// Sets up a game of `seats` Human seats with empty hands and piles, one empty field line and a
// turn entry each; the trump card is `trump` (placed in the beaten-off pile so it has a place).
void SetUpTable(GameState& state, int seats, const Card& trump);

// Deals a Torva game of `seats` robot seats through the rules, as the game flow does, and plays the
// first moves of its first trick: the leader's lead and the next seat's answer. A real mid-deal
// state of a whole deck; false when the robots could not make those moves.
bool PlayToMidTrick(CoreController& core, int seats);

}  // namespace torva::test
