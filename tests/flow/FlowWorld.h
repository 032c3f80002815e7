// A headless world for the game flow: a real store, the authority, the stage machine and the timer
// on a scheduler that the test advances, with an observer that records what the flow announced.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "core/NewGame.h"
#include "core/StateValidator.h"
#include "engine/Scheduler.h"
#include "flow/FlowObserver.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

// Records every notification as "Name" or "Name:argument", tagged with the step it came in.
class RecordingObserver : public FlowObserver {
public:
    struct Call {
        std::string name;
        int step;
    };

    explicit RecordingObserver(GameState& state) : state_(state) {}

    void UpdateGameGUI() override { Note("UpdateGameGUI"); }
    void ShowTurnPlayer(int seat) override { Note("ShowTurnPlayer:" + std::to_string(seat)); }
    void MarkerPlayerCards(int seat, const std::vector<Card>& playable) override {
        Note("MarkerPlayerCards:" + std::to_string(seat));
        lastPlayable = playable;
    }
    void PimmoSay(int seat) override { Note("PimmoSay:" + std::to_string(seat)); }
    void SetTapActive(bool active) override { Note(active ? "TapOn" : "TapOff"); }
    void OpenButtonPlayer(int seat) override { Note("OpenButtonPlayer:" + std::to_string(seat)); }
    void HideInGame() override { Note("HideInGame"); }
    void ComboPlayed(int seat, GameHistoryEnyEvent comboname, const std::vector<Card>&) override {
        Note("ComboPlayed:" + std::to_string(seat) + "/" + std::to_string(ToInt(comboname)));
    }
    void ShowDealSummary(const DealSummary& summary) override {
        Note("ShowDealSummary");
        summaries.push_back(summary);
    }
    void SwapCardViews(int, int) override { Note("SwapCardViews"); }
    void ComboRedealt(int seat, GameHistoryEnyEvent) override {
        Note("ComboRedealt:" + std::to_string(seat));
    }
    void SetTextFast(const std::string& textkey, NoticeColour colour) override {
        Note("SetTextFast:" + textkey + "/" + std::to_string(ToInt(colour)));
    }
    void AskLeaveGame(std::function<void()> answer) override {
        Note("AskLeaveGame");
        leaveAnswer = std::move(answer);
    }
    void ShowResult(const std::vector<Player*>& order) override {
        Note("ShowResult");
        resultOrder = order;
    }
    void ShowResultText(ScoreResultat resultat) override {
        Note("ShowResultText:" + std::to_string(ToInt(resultat)));
    }
    void SetActiveMainMenuPanel(bool) override { Note("SetActiveMainMenuPanel"); }
    void ShowChatMessage(int seat, const std::string& text) override {
        Note("ShowChatMessage:" + std::to_string(seat) + ":" + text);
    }
    void SetTimerText(const std::string& text) override { Note("SetTimerText:" + text); }
    void NextPlayer() override { Note("NextPlayer"); }
    void PlayTimerDown() override { Note("PlayTimerDown"); }
    void PlayTimerEnd() override { Note("PlayTimerEnd"); }
    void PlayEndGame() override { Note("PlayEndGame"); }

    int Count(const std::string& name) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const Call& c) { return c.name == name; }));
    }
    int CountPrefix(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) {
            return c.name.rfind(prefix, 0) == 0;
        }));
    }
    int CountAtStep(const std::string& name, int step) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) {
            return c.name == name && c.step == step;
        }));
    }

    std::vector<Call> calls;
    std::vector<Card> lastPlayable;
    std::vector<Player*> resultOrder;
    std::vector<DealSummary> summaries;
    std::function<void()> leaveAnswer;

private:
    void Note(std::string name) {
        calls.push_back({std::move(name), state_.gameTurn.gameturnindex});
    }
    GameState& state_;
};

// A new game as the flow tests write it: one kind of player for seat 0, one for every other seat.
struct FlowSetup {
    GameType type = GameType::Friend;
    GameName name = GameName::Torva;
    int seats = 2;
    int timerIndex = 0;
    PlayerType others = PlayerType::Human;  // every seat but 0
    PlayerType first = PlayerType::Human;   // seat 0
};

class FlowWorld {
public:
    explicit FlowWorld(std::uint64_t seed = 1) : world(seed), observer(world.state()) {
        // Added before the stage machine's handler, so it sees each step as it was committed.
        server.ServerDataOnceTurn.Add([this] {
            ++commits;
            if (onCommit) onCommit();
        });
        // The step counts and waits written here are those of the quick pace.
        world.core().configSystem.gamespeed = GameSpeed::Fast;
        game = std::make_unique<GameController>(world.core(), server, scheduler, observer);
    }

    CoreController& core() { return world.core(); }
    GameState& state() { return world.state(); }
    GameTurn& turn() { return world.state().gameTurn; }
    GameTurnEvent Stage() { return turn().gameturnevent; }

    // Sets up a new game through the new-game operation and begins it.
    void NewGame(const FlowSetup& setup) {
        GameSetup made;
        made.mode = setup.type;
        made.variant = setup.name;
        made.timerIndex = setup.timerIndex;
        made.lengthIndex = VariantOf(setup.name).LengthIndex(GameSettings{});  // a fresh record's
        for (int seat = 0; seat < setup.seats; ++seat) {
            made.seats.push_back(
                {seat == 0 ? setup.first : setup.others, "P" + std::to_string(seat)});
        }
        ASSERT_TRUE(torva::NewGame(core()).Start(made));
        server.ServerSendBegin();
    }

    // Advances the virtual clock in frames of 0.05 s until `done` or `limit` seconds passed.
    bool AdvanceUntil(const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit; t += 0.05) {
            if (done()) return true;
            scheduler.Tick(0.05f);
        }
        return done();
    }

    TestWorld world;
    Scheduler scheduler;
    RecordingObserver observer;
    ServerController server{world.core()};
    std::unique_ptr<GameController> game;
    int commits = 0;
    std::function<void()> onCommit;
};

// Whether every card of a 36-card deck lies in exactly one place and the trump card is one of them.
inline bool CardsConserved(const CardsOnField& field, std::string* why = nullptr) {
    return StateValidator::CardsConserved(field, 36, why);
}

}  // namespace torva::test
