// Online games in one process: headless clients (a real store, the authority, the stage machine on
// a scheduler the test advances) and a tiny relay standing in for the game server, which referees
// the game as the server does: it runs the stages, takes only a move of the current player that
// the move judge accepts at the step index it holds, numbers each step one higher, keeps who sits
// where (and who has left), and hands every client its own seat's view when it polls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "core/MoveJudge.h"
#include "core/NewGame.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "core/StateValidator.h"
#include "engine/Scheduler.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "tests/flow/FlowWorld.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

// One client of an online game: what it sent and what the flow asked of the online client.
class OnlineWorld {
public:
    OnlineWorld(int seat, std::uint64_t seed) : world(seed), observer(world.state()) {
        // Added before the stage machine's handlers, so they count every run.
        server.ServerDataOnceTurn.Add([this] { ++steps; });
        server.ServerDataOnceTime.Add([this] { ++ticks; });
        server.OnlineBegin.Add([this] { ++begins; });
        // As the online client sends it: the seat's view, never the cards imagined elsewhere.
        server.OnlineTurn.Add(
            [this] { outbox.push_back(SeatView::Of(world.state(), this->seat())); });
        server.OnlineGameEnded.Add([this] { ++ended; });
        server.OnlineGameLeft.Add([this] { ++left; });
        core().configSystem.gamespeed = GameSpeed::Fast;
        Player& local = core().localplayer;
        local.dataplayer.playerindex = seat;
        local.dataplayer.playertype = PlayerType::Online;
        local.dataplayer.playername = "Net " + std::to_string(seat);
        local.netdatalogin.netindex = NetIndex(seat);
        core().logic.ActiveLogic();
        game = std::make_unique<GameController>(core(), server, scheduler, observer);
    }

    static std::string NetIndex(int seat) { return std::to_string(501 + seat); }

    CoreController& core() { return world.core(); }
    GameState& state() { return world.state(); }
    int seat() { return core().localplayer.dataplayer.playerindex; }

    // The maker's side: a new online game as the menu prepares it, then its begin.
    void MakeGame(GameName variant, int seats) {
        GameSetup setup;
        setup.mode = GameType::Net;
        setup.variant = variant;
        setup.lengthIndex = VariantOf(variant).LengthIndex(GameSettings{});
        for (int i = 0; i < seats; ++i) setup.seats.push_back({PlayerType::Online, "..."});
        ASSERT_TRUE(torva::NewGame(core()).Start(setup));
        for (Player& player : state().players.playerslist) player.netdatalogin.netindex = "none";
        Player& local = core().localplayer;
        local.datagamescore = state().players.playerslist[0].datagamescore;
        state().players.playerslist[0] = local;
        server.ServerSendBegin();
    }

    bool Receive(const GameState& polled) {
        const CoreController::Scope scope(core());
        return server.ServerReceptionOnBoard(polled);
    }
    void Tick(float seconds) {
        const CoreController::Scope scope(core());
        scheduler.Tick(seconds);
    }
    // Advances the clock in frames until the client has sent a step or `seconds` passed.
    void TickUntilSent(double seconds) {
        for (double t = 0; t < seconds && outbox.empty(); t += 0.05) Tick(0.05f);
    }

    TestWorld world;
    Scheduler scheduler;
    RecordingObserver observer;
    ServerController server{world.core()};
    std::unique_ptr<GameController> game;
    std::vector<GameState> outbox;  // the views sent to the server, oldest first
    int steps = 0;
    int ticks = 0;
    int begins = 0;
    int ended = 0;
    int left = 0;
};

// The server's part of one game, refereed as the game server does it: it holds the whole state in
// a world of its own, takes from a client only a move of the player whose turn it is, at the step
// index it holds, runs every stage no player chooses itself when its wait is over, plays the
// robot's move for a departed current player or one whose time is up, ends the game when fewer
// than two players are left, and hands every client its own seat's view when it polls.
class Relay {
public:
    Relay()
        : world_(std::make_unique<TestWorld>(99)),
          scratch_(std::make_unique<TestWorld>(98)),
          rules_(world_->core()) {}

    // The made game waits for players; the maker holds seat 0.
    void Make(const GameState& made) {
        state_() = made;
        state_().gameTurn.gameturnindex = 0;
        for (Player& player : state_().players.playerslist) {
            player.dataplayer.playertype = PlayerType::Online;
        }
    }

    // A player takes the seat; the game begins when no seat is free.
    void Join(int seat, const Player& player) {
        Player& place = state_().players.playerslist.at(static_cast<size_t>(seat));
        Player taken = player;
        taken.datagamescore = place.datagamescore;
        taken.dataplayer.playerindex = seat;
        taken.dataplayer.playertype = PlayerType::Online;
        taken.netdatalogin.status = PlayerNetStatus::ingame;
        place = taken;
        for (const Player& p : state_().players.playerslist) {
            if (p.netdatalogin.netindex == "none") return;
        }
        state_().gameTurn.gameturnindex = 1;
        stepAt_ = now;
    }

    // A move sent by the client of `sender` (its seat's view after the move); false when refused,
    // as the server refuses it.
    bool Step(const GameState& sent, int sender) {
        const CoreController::Scope scope(world_->core());
        GameState& state = state_();
        const GameTurn& turn = state.gameTurn;
        if (sent.gameTurn.gameturnindex != turn.gameturnindex ||
            sent.players.Count() != state.players.Count() || state.gameTurn.gameturnindex < 1 ||
            state.gameTurn.gameFinishStatus.finishgame != 0) {
            ++refused;
            return false;
        }
        if (turn.gameturnevent != GameTurnEvent::turnplayers || sender != turn.playerturnindex) {
            if (fault.empty()) {
                fault = "step " + std::to_string(turn.gameturnindex) + " in stage " +
                        std::to_string(ToInt(turn.gameturnevent)) + " sent by seat " +
                        std::to_string(sender) + ", not by the current player " +
                        std::to_string(turn.playerturnindex);
            }
            ++refused;
            return false;
        }
        // The server's own judge: the step stored is its computed state, never the one sent.
        std::string why;
        MoveJudge judge(scratch_->core());
        const std::optional<GameState> next = judge.Judge(state, sent, sender, &why);
        if (!next) {
            if (fault.empty()) {
                fault = "step " + std::to_string(turn.gameturnindex) + " of seat " +
                        std::to_string(sender) + " refused by the judge: " + why;
            }
            ++refused;
            return false;
        }
        Commit(*next);
        return true;
    }

    // One moment of the server: a poll's or the clock's; runs what is due.
    void Advance() {
        const CoreController::Scope scope(world_->core());
        GameState& state = state_();
        GameTurn& turn = state.gameTurn;
        if (turn.gameturnindex < 1 || turn.gameFinishStatus.finishgame != 0) return;
        if (world_->core().playersController.CheckCountPlayersNoLeftGame() < 2) {
            turn.gameFinishStatus.finishgame = 2;
            Commit(state);
            return;
        }
        const double waited = now - stepAt_;
        if (StageRules::IsAutomatic(turn.gameturnevent)) {
            if (waited < wait_ + 1) return;
            const StageStep step = rules_.RunStage();
            if (step.combo) {
                rules_.EndMove();  // the combination was the holder's move
                ++combos;
            }
            if (step.seatsBefore && (turn.gameturnevent == GameTurnEvent::firstturn ||
                                     turn.gameFinishStatus.finishgame != 0)) {
                ++dealsEnded;
            }
            Commit(state, step.wait == StageWait::TrickShown ? 2 : 1);
            return;
        }
        const Player* current = state.players.At(turn.playerturnindex);
        const int limit = state.gameSettings.CountTimer();
        const bool timeUp = limit > 0 && waited >= limit + 2 && robotForTimeOut;
        if (current != nullptr && (current->HasLeftGame() || timeUp)) {
            ++robotMoves;
            rules_.RobotMove();
            Commit(state);
        }
    }

    void Leave(int seat) {
        state_().players.playerslist.at(static_cast<size_t>(seat)).netdatalogin.status =
            PlayerNetStatus::leftgame;
    }

    // A chat line for every seat, delivered once to each.
    void Say(const std::string& fromNetindex, const std::string& text) {
        chat_ = GameMessage{"", text, fromNetindex};
        chatSeen_.assign(state_().players.playerslist.size(), false);
    }

    // The latest state as `seat` polls it: its own view, the seconds of the wait, and a chat line
    // not yet seen.
    GameState Poll(int seat) {
        Advance();
        GameState polled = SeatView::Of(state_(), seat);
        polled.gameTurn.timestreamsecond = static_cast<int>(now - stepAt_);
        const size_t at = static_cast<size_t>(seat);
        if (at < chatSeen_.size() && !chatSeen_[at]) {
            chatSeen_[at] = true;
            polled.gameTurn.gameMessage = chat_;
        }
        return polled;
    }

    // The whole state, which no client ever sees.
    const GameState& state() const { return world_->core().gameState; }

    double now = 0;
    int accepted = 0;
    int refused = 0;
    int robotMoves = 0;
    int combos = 0;      // combinations laid at the start of a turn
    int dealsEnded = 0;  // deals that came to their end
    // Whether a current player whose time is up gets the robot's move.
    bool robotForTimeOut = true;
    std::string fault;  // the first step sent by the wrong client, or an unplayable one

private:
    GameState& state_() { return world_->core().gameState; }

    // The step is stored with the next index; the next stage waits `wait` seconds.
    void Commit(const GameState& next, int wait = 1) {
        GameState stored = next;
        stored.gameTurn.gameturnindex = state_().gameTurn.gameturnindex + 1;
        stored.gameTurn.timestreamsecond = 0;
        stored.gameTurn.gameMessage = GameMessage{};
        state_() = stored;
        stepAt_ = now;
        wait_ = wait;
        ++accepted;
        std::string why;
        if (fault.empty() && !StateValidator::IsPlayable(state_(), &why)) {
            fault = "step " + std::to_string(stored.gameTurn.gameturnindex) +
                    " is not playable: " + why;
        }
    }

    std::unique_ptr<TestWorld> world_;
    std::unique_ptr<TestWorld> scratch_;  // the judge's world
    StageRules rules_;
    double stepAt_ = 0;
    int wait_ = 1;
    GameMessage chat_;
    std::vector<bool> chatSeen_;
};

// Clients and the relay on one virtual clock: every frame each client's clock moves on and its
// sent steps reach the relay; at every whole second each client still polling gets the latest.
class OnlineTable {
public:
    static constexpr float kFrame = 0.05f;

    OnlineTable(int seats, std::uint64_t seed) {
        for (int seat = 0; seat < seats; ++seat) {
            clients.push_back(std::make_unique<OnlineWorld>(seat, seed * 10 + seat));
            // A robot client: the robot makes each client's own moves.
            clients.back()->game->SetLocalSeatRobot(true);
            polling.push_back(true);
        }
    }

    // The maker makes the game and every other client joins it.
    void Open(GameName variant) {
        OnlineWorld& maker = *clients.front();
        maker.MakeGame(variant, static_cast<int>(clients.size()));
        if (maker.begins != 1) return;
        relay.Make(maker.state());
        PollAll();
        for (size_t seat = 1; seat < clients.size(); ++seat) {
            relay.Join(static_cast<int>(seat), clients[seat]->core().localplayer);
        }
    }

    void Frame() {
        for (auto& client : clients) client->Tick(kFrame);
        Deliver();
        relay.Advance();
        const double before = relay.now;
        relay.now += kFrame;
        if (static_cast<long long>(relay.now + 1e-9) > static_cast<long long>(before + 1e-9)) {
            PollAll();
        }
    }

    void PollAll() {
        for (size_t seat = 0; seat < clients.size(); ++seat) {
            if (!polling[seat]) continue;
            clients[seat]->Receive(relay.Poll(static_cast<int>(seat)));
            // The online client stops polling when the game has ended.
            if (clients[seat]->ended > 0) polling[seat] = false;
            Deliver();
        }
    }

    // Runs frames until `done` or `seconds` of virtual time passed.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    bool AllEnded() const {
        for (size_t seat = 0; seat < clients.size(); ++seat) {
            if (polling[seat]) return false;
        }
        return true;
    }

    Relay relay;
    std::vector<std::unique_ptr<OnlineWorld>> clients;
    std::vector<bool> polling;  // false once the client has closed or ended the game

private:
    void Deliver() {
        for (size_t seat = 0; seat < clients.size(); ++seat) {
            std::vector<GameState> sent;
            sent.swap(clients[seat]->outbox);
            for (const GameState& step : sent) {
                // The server answers a move with the mover's view of the state after it.
                if (relay.Step(step, static_cast<int>(seat)) && polling[seat]) {
                    clients[seat]->Receive(relay.Poll(static_cast<int>(seat)));
                }
            }
        }
    }
};

}  // namespace torva::test
