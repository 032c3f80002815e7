// One frame of the card table mid-deal while the world's online client is in a real game of two on
// the real server (in this process, on loopback with TLS): the lobby poll and the table poll, two a
// second of engine time, in flight and landing with real board states, and the client's per-frame
// work (the HTTP client's advance, the polls' scheduling, the replies read and applied). Compared
// in the same run with the same online table in the seconds the client sends nothing, and with the
// table of a game of two offline.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "bench/BenchServer.h"
#include "core/CoreController.h"
#include "engine/Subscription.h"
#include "engine/TempFolder.h"
#include "flow/GameController.h"
#include "input/TapController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "online/OnlineClient.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"
#include "tests/online/support/NetClientWorld.h"

namespace torva {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFramesPerSecond = 60;

// The second seat of the online game polls its table as a person's game would, or the server marks
// it left after some seconds without a poll; none when `joiner` is null.
void KeepSeated(test::NetClientWorld* joiner) {
    if (joiner == nullptr) return;
    const std::size_t before = joiner->tables.size();
    joiner->net().TikOntable();
    test::Pump(
        {joiner}, [&] { return joiner->tables.size() > before; }, 10);
    joiner->tables.clear();
}

// Frames until `done` holds or `seconds` of wall time have passed; true when it held.
bool FramesUntil(Application& app, test::NetClientWorld* joiner, const std::function<bool()>& done,
                 double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (long long frame = 0; !done(); ++frame) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (frame % kFramesPerSecond == 0) KeepSeated(joiner);
        app.Frame(kFrame);
    }
    return true;
}

// A game of two Krevel in `mode` from the menu, as a person starts one.
void StartGame(Application& app, GameType mode) {
    MenuController& menu = app.game().menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(mode);
    menu.menuGameSettings().ActionDropPlayersCount(0);
    menu.ActionStartSettingGame();
}

// Up to two moves of the bottom seat when it is its turn, so the centre holds cards.
void PlayTwoMoves(Application& app, test::NetClientWorld* joiner) {
    GameScreen& table = app.game().table();
    for (int moves = 0; moves < 2; ++moves) {
        FramesUntil(
            app, joiner, [&] { return table.tap().tapActive; }, 3);
        if (table.tap().tapActive) table.game().ActionDropAnyCard();
    }
    FramesUntil(
        app, joiner, [] { return false; }, 1);
}

// Signs the world in as a guest, makes an online game of two from the menu and lets `joiner` take
// the second seat; true once the first board state is on the table.
bool IntoOnlineGame(Application& app, test::NetClientWorld& joiner, std::string& error) {
    NetController& net = app.game().onlineClient()->net();
    net.ActionTryEnter();
    if (!FramesUntil(app, nullptr, [&] { return net.repeatTikList(); })) {
        error = "the guest sign-in did not complete";
        return false;
    }
    StartGame(app, GameType::Net);
    if (!FramesUntil(app, nullptr,
                     [&] { return net.repeatTikOntable() && net.game_id() != "-1"; })) {
        error = "the online game was not made";
        return false;
    }
    joiner.net().ActionTryEnter();
    if (!test::Pump({&joiner}, [&] { return joiner.net().repeatTikList(); })) {
        error = "the second client did not sign in";
        return false;
    }
    joiner.net().ButtonGameJoin(net.game_id());
    if (!test::Pump({&joiner}, [&] { return joiner.net().repeatTikOntable(); })) {
        error = "the second client did not join";
        return false;
    }
    if (!FramesUntil(app, &joiner, [&] { return app.game().core().flagslocal.turnscount >= 1; })) {
        error = "no board state reached the table";
        return false;
    }
    return true;
}

// Sends every card view a little way off its place and back, so all of them are on the move.
void SendEveryCard(GUIField& field, bool away) {
    const float d = away ? 40.0f : -40.0f;
    for (GuiCard* view : field.guicardslist()) {
        const Vec3 at = view->MoveTarget();
        view->TravelTo({at.x + d, at.y + d / 2}, view->RotateTarget(), view->ScaleTarget());
    }
}

std::unique_ptr<Application> OpenHeadless(const std::filesystem::path& folder,
                                          const std::filesystem::path& online, std::string& error) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AppOptions options;
    options.dataFolder = folder;
    options.headless = true;
    options.secretService = false;
    options.onlineSettings = online;
    return Application::Open(options, error);
}

// The same table offline: a game of two against a robot, the robot's moves made, the bottom seat
// to move (as online, its hand face up and the other face down).
void BM_TableFrameOffline(benchmark::State& state) {
    TempFolder folder{"torva-bench"};
    std::string error;
    auto app = OpenHeadless(folder.path(), folder.path() / "no-online.conf", error);
    if (!app) {
        state.SkipWithError(error.c_str());
        return;
    }
    StartGame(*app, GameType::Single);
    PlayTwoMoves(*app, nullptr);
    GUIField& field = app->game().table().field();
    long long frame = 0;
    for (auto _ : state) {
        if (frame % 15 == 0) SendEveryCard(field, (frame / 15) % 2 == 0);
        app->Frame(kFrame);
        ++frame;
    }
    state.counters["cards"] = static_cast<double>(field.guicardslist().size());
}

struct Seconds {
    double quiet = 0;
    double polling = 0;
    long long quietFrames = 0;
    long long pollingFrames = 0;
    long long tables = 0;
    long long lobbies = 0;
};

// The online table. Whole engine seconds alternate: in one the client polls the lobby and the
// table (two polls a second, in flight and landing), in the next it sends nothing; both kinds of
// frame are timed apart, so the difference is the polls' cost on the very same table.
void BM_TableFrameOnline(benchmark::State& state) {
    TempFolder folder{"torva-bench"};
    bench::BenchServer server;
    const auto online = folder.path() / "online.conf";
    if (!server.ok() || !server.WriteClientSettings(online)) {
        state.SkipWithError(("the server did not start: " + server.error()).c_str());
        return;
    }
    std::string error;
    auto app = OpenHeadless(folder.path(), online, error);
    if (!app || app->game().onlineClient() == nullptr) {
        state.SkipWithError(app ? "the world made no online client" : error.c_str());
        return;
    }
    test::NetClientWorld joiner(server.ClientSettings(), "Bench-phone 2");
    if (!IntoOnlineGame(*app, joiner, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PlayTwoMoves(*app, &joiner);

    Seconds took;
    NetController& net = app->game().onlineClient()->net();
    std::vector<Subscription> counting;
    counting.push_back(net.NetActionOnTable.Subscribe([&](const GameState&) { ++took.tables; }));
    counting.push_back(net.NetActionLobby.Subscribe([&](const NetGameLobby&) { ++took.lobbies; }));
    GUIField& field = app->game().table().field();
    long long frame = 0;
    bool polling = false;
    for (auto _ : state) {
        if (frame % kFramesPerSecond == 0) {
            state.PauseTiming();
            KeepSeated(&joiner);
            polling = !polling;
            net.games().repeatTikList = polling;
            net.games().repeatTikOntable = polling;
            state.ResumeTiming();
        }
        // A travel lasts about 0.3 seconds: a new one every 15 frames keeps every card moving.
        if (frame % 15 == 0) SendEveryCard(field, (frame / 15) % 2 == 0);
        const auto begin = std::chrono::steady_clock::now();
        app->Frame(kFrame);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        (polling ? took.polling : took.quiet) += ms;
        ++(polling ? took.pollingFrames : took.quietFrames);
        ++frame;
    }
    const double quiet =
        took.quietFrames > 0 ? took.quiet / static_cast<double>(took.quietFrames) : 0;
    const double busy =
        took.pollingFrames > 0 ? took.polling / static_cast<double>(took.pollingFrames) : 0;
    const double pollingSeconds = static_cast<double>(took.pollingFrames) / kFramesPerSecond;
    state.counters["cards"] = static_cast<double>(field.guicardslist().size());
    state.counters["quiet_ms"] = quiet;
    state.counters["polling_ms"] = busy;
    state.counters["extra_ms"] = busy - quiet;
    // Replies that landed per polling second: one table and one lobby when every poll came back.
    state.counters["tables_per_s"] =
        pollingSeconds > 0 ? static_cast<double>(took.tables) / pollingSeconds : 0;
    state.counters["lobbies_per_s"] =
        pollingSeconds > 0 ? static_cast<double>(took.lobbies) / pollingSeconds : 0;
    state.counters["step"] = static_cast<double>(app->game().core().flagslocal.turnscount);
    state.counters["in_game"] = net.game_id() != "-1" ? 1 : 0;
}

BENCHMARK(BM_TableFrameOffline)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_TableFrameOnline)->Unit(benchmark::kMillisecond)->MinTime(4);

}  // namespace
}  // namespace torva
