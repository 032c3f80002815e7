// libFuzzer target: the input is a received game state as JSON text. When it reads, a fixed round
// of the rules runs on it: robot moves, collecting and scoring the trick, the end-of-deal checks,
// dealing, saving into a temporary store, and a fresh game from the received settings. The
// sanitizers turn any out-of-range access, overflow or leak into a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/CoreController.h"
#include "engine/CredentialStore.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"

namespace torva {
namespace {

// One store for the whole run: opening SQLite for every input would slow the fuzzer tenfold. Each
// input removes what it wrote, so inputs do not see each other.
class FuzzStore {
public:
    FuzzStore()
        : folder_(std::filesystem::temp_directory_path() /
                  ("torva-fuzz-" + std::to_string(::getpid()))),
          store_(Prepared(folder_), log_) {}
    ~FuzzStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PreferenceStore& store() { return store_; }

private:
    static const std::filesystem::path& Prepared(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::filesystem::path folder_;
    Log log_;
    PreferenceStore store_;
};

PreferenceStore& SharedStore() {
    static FuzzStore shared;
    return shared.store();
}

// Moves as the stage machine makes them: the robot plays for the seat on turn, the seat is done,
// and the turn passes on; a trick whose players have all moved is collected and scored.
void PlayMoves(CoreController& core, int moves) {
    PlayersController& players = core.playersController;
    CardsController& cards = core.cardsController;
    core.logic.ActiveLogic();
    for (int move = 0; move < moves; ++move) {
        Player* mover = players.GetCurrentlyTurnPlayer();
        if (mover == nullptr) break;
        (void)core.logic.GetThrowCardsByTurnType(*mover);
        (void)core.logic.CoverCards(*mover);
        core.logic.RunLogicTurn(*mover, Logic::ActionType::TurnAI, [](const std::vector<Card>&) {});
        GameTurn& turn = core.gameState.gameTurn;
        if (TurnPlayers* entry = turn.Turn(turn.playerturnindex)) entry->isturn = false;
        if (cards.GetCoverline().has_value()) core.gameState.cardsonfield.AddFieldlistLine();
        players.MoveToNextPlayer();
        if (players.CheckMovePlayersIsEndTurn()) {
            cards.SetCardsToPlayerTrickFromFieldList();
            core.scoreController.CalculateScorePlayerTrick();
            core.scoreController.CheckConditionScorePlayers();
            players.SetTurnPlayerByTrick();
            players.DropStatusPlayers();
            players.SetTurntypePlayers();
        }
    }
    core.logic.StopLogic();
}

void ReadOnlyChecks(CoreController& core) {
    PlayersController& players = core.playersController;
    CardsController& cards = core.cardsController;
    (void)players.CheckCountPlayersNoLeftGame();
    (void)players.CheckCountPlayersNoOutGame();
    (void)players.LookNextPlayerInGame();
    (void)players.MarkLeftCurrentTurnPlayers();
    (void)players.IsCurrentTurn();
    (void)players.GetCurrentlyPlayerTrick();
    (void)players.GetIndexNextPlayerForRobot();
    (void)players.GetIndexPlayerArrowByNetIndex(core.gameState.gameTurn.gameMessage.fromindex);
    (void)cards.GetThrowline();
    (void)cards.GetCoverline();
    (void)cards.CheckInSuit();
    (void)cards.CheckEndCardsOnField();
    (void)cards.CheckEqualCardsInDeck();
    const Card trump = cards.GetTrump();
    (void)cards.GetCard(trump.cardindex);
    (void)cards.EqualWithTrump(trump);
    (void)core.logic.PlayerWithCombo();
    const GameSettings& settings = core.gameState.gameSettings;
    (void)settings.MaxPenalytScore();
    (void)settings.MaxRubber();
    (void)settings.CountTimer();
    (void)settings.LevelBot();
}

// Every seat's own operations, and those of a player who sits nowhere.
void SeatOperations(CoreController& core) {
    std::vector<Player> actors = core.gameState.players.playerslist;
    Player stranger;
    stranger.dataplayer.playerindex = core.gameState.gameTurn.playertrickindex;
    actors.push_back(stranger);
    for (Player& actor : actors) {
        (void)core.cardsController.DropPureCards(actor);
        (void)core.logic.ThrowCards(actor);
        core.cardsController.ReturnCards(actor);
        core.cardsController.DropAnyCards(actor);
        (void)core.scoreController.FindNetScoreOnField(actor);
    }
}

void ScoreTheGame(CoreController& core) {
    ScoreController& score = core.scoreController;
    (void)score.GetMaxPenaltyPlayers();
    (void)score.PreResultatPlayerScore();
    score.CalculateScores();
    if (Player* first = core.playersController.GetPlayerByListIndex(0)) {
        score.CurrentScoreToLocalplayer(*first);
    }
    score.UpdateLocalListBestPlayers(core.gameState.players.playerslist);
    (void)score.GetLocalBestPlayers();
}

void SaveAndResume(CoreController& core) {
    SaveController& saves = core.saveController;
    saves.GameStateAddSave(CoreController::limitsaves);
    saves.GameStateAddSave(CoreController::limitsaves);
    (void)saves.GameStateCheck();
    saves.GameStateLoad();
    saves.GameStateBack();
    saves.GameSettingsSave();
    saves.GameSettingsLoad();
    saves.BonusSave();
    (void)saves.BonusLoad();
}

void FreshGame(CoreController& core) {
    core.cardsController.GiveCardsToAll();
    core.cardsController.SetTrump();
    core.cardsController.CheckTrump();
    core.cardsController.PrepareDeck();
    core.playersController.PreparePlayers();
    core.playersController.PrepareTurn();
    core.cardsController.PrepareCardsPlayers();
    core.playersController.FirstTurn();
    core.cardsController.GiveCardsToAll();
    core.cardsController.SetTrump();
    core.playersController.SetTurntypePlayers();
}

// The shared store is left as it was found: nothing of this input stays for the next.
void Forget(CoreController& core) {
    PreferenceStore& store = core.preferences();
    core.saveController.GameStateErase();
    store.DeleteKey(core.saveController.GameSettingsKey());
    store.DeleteKey(core.saveController.BonusKey());
    store.DeleteKey(ScoreController::LocalScoreKey(ToInt(core.configSystem.indexgamename)));
    store.Flush();
}

}  // namespace
}  // namespace torva

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torva;
    auto received =
        json::Read<GameState>(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!received) return 0;
    Random random(size);  // seeded by the input, so a finding replays
    Clock clock;
    clock.SetFixed(datetime::Parse("2026/12/23 10:00:00"));
    Log log;
    CredentialStore credentials(log, nullptr);
    CoreController core(WorldServices{random, clock, log, SharedStore(), credentials, "fuzz"});
    core.gameState = std::move(*received);

    ReadOnlyChecks(core);
    PlayMoves(core, 4);
    SeatOperations(core);
    ScoreTheGame(core);
    SaveAndResume(core);
    ReadOnlyChecks(core);
    FreshGame(core);
    PlayMoves(core, 3);
    Forget(core);
    return 0;
}
