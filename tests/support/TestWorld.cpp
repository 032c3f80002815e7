// A world for tests.
#include "tests/support/TestWorld.h"

#include <sstream>

#include "core/CardsController.h"
#include "core/Logic.h"
#include "core/NewGame.h"
#include "core/PlayersController.h"

namespace torva::test {

// Members are built in the order the header declares them, so core_ comes last and finds the
// services it is given already made. Keep it last when adding a service.
TestWorld::TestWorld(std::uint64_t seed, std::string version)
    : random_(seed),
      preferences_(std::make_unique<PreferenceStore>(folder_.path(), log_)),
      version_(std::move(version)),
      credentials_(log_, nullptr),
      core_(std::make_unique<CoreController>(
          WorldServices{random_, clock_, log_, *preferences_, credentials_, version_})) {
    // A fixed time makes results that depend on the clock the same on each run.
    clock_.SetFixed(datetime::Parse("2026/12/23 10:00:00"));
}

void TestWorld::ReopenStore() {
    // The controllers hold the store by reference, so the world is rebuilt around the new one.
    core_.reset();
    // The old store must go before the new one is made: assigning directly would construct the
    // second while the first still had the same file open. References taken earlier from core() or
    // preferences() are dead after this call.
    preferences_.reset();
    preferences_ = std::make_unique<PreferenceStore>(folder_.path(), log_);
    core_ = std::make_unique<CoreController>(
        WorldServices{random_, clock_, log_, *preferences_, credentials_, version_});
}

Card MakeCard(int suit, int face) {
    const int price = CardsController::setprice(face);
    // Each suit takes 13 indices starting from its two: suit 1 with face 10 gives 13 + 8 = 21.
    // Faces 2 to 14 and suits 0 to 3 cover 0 to 51.
    return Card{13 * suit + (face - 2), face + price, suit, price};
}

namespace {

int SuitOf(char letter) {
    switch (letter) {
        case 'S':
            return 0;
        case 'H':
            return 1;
        case 'C':
            return 2;
        case 'T':
            return 3;
        default:
            // A wrong letter is not rejected here: "9X" becomes a card of suit -1 with index -13 +
            // 7 = -6, which CardsText shows as "?-6".
            return -1;
    }
}

int FaceOf(const std::string& word) {
    if (word == "J") return 11;
    if (word == "Q") return 12;
    if (word == "K") return 13;
    if (word == "A") return 14;
    // std::stoi throws when the text does not start with a number, so a mistyped face such as "ZS"
    // stops the test.
    return std::stoi(word);
}

}  // namespace

std::vector<Card> ParseCards(const std::string& text) {
    std::vector<Card> cards;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // The last character is the suit and the rest is the face, which is how the two digits of
        // "10H" stay together.
        cards.push_back(MakeCard(SuitOf(word.back()), FaceOf(word.substr(0, word.size() - 1))));
    }
    return cards;
}

Cards Pile(const std::string& text) {
    Cards cards;
    cards.cardslist = ParseCards(text);
    return cards;
}

std::string CardsText(const std::vector<Card>& cards) {
    static const char* faces[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    static const char suits[] = {'S', 'H', 'C', 'T'};
    std::string text;
    for (const Card& card : cards) {
        if (!text.empty()) text += ' ';
        const int face = card.FaceValue();
        if (face >= 2 && face <= 14 && card.suit >= 0 && card.suit < 4) {
            text += faces[face - 2];
            text += suits[card.suit];
        } else {
            // A card outside the deck's ranges is shown by its index, so a failed comparison still
            // tells which card it was.
            text += "?" + std::to_string(card.cardindex);
        }
    }
    return text;
}

void SetUpTable(GameState& state, int seats, const Card& trump) {
    // The setting counts from a table of two: three seats are stored as 1.
    state.gameSettings.indexmaxplayers = seats - 2;
    state.players.RemoveAll();
    for (int seat = 0; seat < seats; ++seat) {
        Player& player = state.players.AddNew();
        player.dataplayer.playerindex = seat;
        player.dataplayer.playertype = PlayerType::Human;
        player.dataplayer.playername = "P" + std::to_string(seat);
        player.netdatalogin.netindex = std::to_string(seat);
    }
    state.cardsonfield.ClearAll();
    // Hands, tricks and turn entries are looked up by seat number, so each list needs exactly one
    // element per seat.
    state.cardsonfield.cardshandlist.assign(static_cast<size_t>(seats), Cards{});
    state.cardsonfield.cardstricklist.assign(static_cast<size_t>(seats), Cards{});
    state.cardsonfield.beatoff.cardslist.push_back(trump);
    state.cardsonfield.trumplist.cardslist = {trump};
    state.gameTurn.turnPlayers.assign(static_cast<size_t>(seats), TurnPlayers{});
}

namespace {

// One robot move and its end, as the stage machine ends a move.
bool RobotMove(CoreController& core) {
    GameState& state = core.gameState;
    const Player* mover = core.playersController.GetCurrentlyTurnPlayer();
    if (mover == nullptr) return false;
    bool moved = false;
    // The callback marks that a move was made. It writes to a local, so the move counts only if it
    // is called before RunLogicTurn returns; otherwise this function reports failure.
    core.logic.RunLogicTurn(*mover, Logic::ActionType::TurnAI,
                            [&](const std::vector<Card>&) { moved = true; });
    TurnPlayers* entry = state.gameTurn.Turn(state.gameTurn.playerturnindex);
    if (!moved || entry == nullptr) return false;
    entry->isturn = false;
    CardsOnField& field = state.cardsonfield;
    if (entry->turnevent == PlayerTurnEvent::Pass) {
        if (Cards* cover = field.Line(field.coverline)) cover->MarkDrop();
    } else {
        field.throwline = static_cast<int>(field.fieldlist.size()) - 1;
        state.gameTurn.playertrickindex = state.gameTurn.playerturnindex;
    }
    core.playersController.MoveToNextPlayer();
    field.AddFieldlistLine();
    field.coverline = static_cast<int>(field.fieldlist.size()) - 1;
    return true;
}

}  // namespace

bool PlayToMidTrick(CoreController& core, int seats) {
    GameState& state = core.gameState;
    GameSetup setup;
    for (int seat = 0; seat < seats; ++seat) {
        setup.seats.push_back({PlayerType::CPU, "P" + std::to_string(seat)});
    }
    // A refused setup ends here, before any card is dealt.
    if (!NewGame(core).Start(setup)) return false;
    state.gameTurn.gameturnindex = 2;  // as at the first deal of a game
    core.cardsController.GiveCardsToAll();
    core.cardsController.SetTrump();
    core.playersController.FirstTurn();
    core.playersController.SetTurntypePlayers();
    core.playersController.DropStatusPlayers();
    state.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
    // The second robot answers only if the first one led; a failure leaves the state as far as it
    // got.
    return RobotMove(core) && RobotMove(core);
}

}  // namespace torva::test
