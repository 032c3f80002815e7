// One frame of the real card table in the middle of a deal, on the headless software renderer at
// 720 x 1280: the four players' places, the hands, the deck and trump, the centre lines, and every
// card view travelling, turning and scaling as a redraw sends it somewhere new.
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/TempFolder.h"
#include "flow/GameController.h"
#include "input/TapController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"

namespace torva {
namespace {

constexpr float kFrame = 1.0f / 60;

// A game of four on one screen, some moves in, so the centre holds cards.
void PlayIntoADeal(Application& app) {
    MenuController& menu = app.game().menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(GameType::Friend);
    menu.menuGameSettings().ActionDropPlayersCount(2);
    menu.ActionStartSettingGame();
    GameScreen& table = app.game().table();
    for (int moves = 0; moves < 2; ++moves) {
        for (int frame = 0; frame < 120 && !table.tap().tapActive; ++frame) app.Frame(kFrame);
        if (table.tap().tapActive) table.game().ActionDropAnyCard();
    }
    for (int frame = 0; frame < 120; ++frame) app.Frame(kFrame);
}

// Sends every card view a little way off its place and back, so all of them are on the move;
// with `turning` each one also turns by ten degrees on the way (far more turning than a redraw
// asks for: there only the cards of a fanned hand change their angle).
void SendEveryCard(GUIField& field, bool away, bool turning) {
    const float d = away ? 40.0f : -40.0f;
    for (GuiCard* view : field.guicardslist()) {
        const Vec3 at = view->MoveTarget();
        const Vec3 turn = view->RotateTarget();
        const float by = turning ? d / 4 : 0;
        view->TravelTo({at.x + d, at.y + d / 2}, {0, 0, turn.z + by}, view->ScaleTarget());
    }
}

void TableFrame(benchmark::State& state, bool turning) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempFolder folder{"torva-bench"};
    AppOptions options;
    options.dataFolder = folder.path();
    options.headless = true;
    std::string error;
    auto app = Application::Open(options, error);
    if (!app) {
        state.SkipWithError(error.c_str());
        return;
    }
    PlayIntoADeal(*app);
    GUIField& field = app->game().table().field();
    long long frame = 0;
    const long long leftOut = app->painter().LeftOutPixels();
    for (auto _ : state) {
        // A travel lasts about 0.3 seconds: a new one every 15 frames keeps every card moving.
        if (frame++ % 15 == 0) SendEveryCard(field, (frame / 15) % 2 == 0, turning);
        app->Frame(kFrame);
    }
    state.counters["cards"] = static_cast<double>(field.guicardslist().size());
    // Pixels a frame leaves out because opaque pictures above cover them.
    state.counters["hidden_px"] =
        benchmark::Counter(static_cast<double>(app->painter().LeftOutPixels() - leftOut),
                           benchmark::Counter::kAvgIterations);
}
void BM_TableFrameMidDeal(benchmark::State& state) {
    TableFrame(state, false);
}
void BM_TableFrameMidDealTurning(benchmark::State& state) {
    TableFrame(state, true);
}
BENCHMARK(BM_TableFrameMidDeal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFrameMidDealTurning)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
