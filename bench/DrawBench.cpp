// Drawing costs on the headless software painter: making every picture at start, and one frame
// of a full table (36 faces, backs, turned and tinted cards, labels) at 720 x 1280.
#include <cmath>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/sdl/FontLocator.h"
#include "engine/sdl/SdlPainter.h"
#include "table/art/CardArt.h"

namespace torva {
namespace {

std::unique_ptr<SdlPainter> MakePainter(benchmark::State& state) {
    const FontSearch fonts = LocateFonts();
    if (!fonts.found) {
        state.SkipWithError(fonts.message.c_str());
        return nullptr;
    }
    PainterResult result = SdlPainter::Headless(720, 1280, fonts.files);
    if (!result.painter) state.SkipWithError(result.error.c_str());
    return std::move(result.painter);
}

void BM_DrawAllArt(benchmark::State& state) {
    auto painter = MakePainter(state);
    if (!painter) return;
    for (auto _ : state) benchmark::DoNotOptimize(CardArt::DrawAll(*painter));
}
BENCHMARK(BM_DrawAllArt)->Unit(benchmark::kMillisecond);

// Cards sliding across the table with fixed turns; with `turning` set every turned card also
// changes its angle every frame (the software renderer then has to turn each one anew).
void DrawTable(benchmark::State& state, bool turning) {
    auto painter = MakePainter(state);
    if (!painter || !CardArt::DrawAll(*painter)) return;
    const char* labels[] = {"Ваш ход", "Козырь ♥",  "Игрок 2",
                            "Игрок 3", "Счёт: 120", "<color=#FF0000FF>Пас</color> или бить?"};
    int frame = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frame++ % 100) / 100.0f;
        painter->Clear({0.08f, 0.32f, 0.20f, 1});
        for (int i = 0; i < 36; ++i) {
            const int suit = i / 9;
            const int face = 6 + i % 9;
            const float x = 20 + static_cast<float>(i % 9) * 75 + t * 10;
            const float y = 200 + static_cast<float>(i / 9) * 200;
            const float phase = turning ? t * 6.28f : 0;
            const float turn = i % 4 == 0 ? std::sin(phase + static_cast<float>(i)) * 20 : 0;
            painter->DrawImage(CardArt::FaceName(i % 2 ? CardSet::Russian : CardSet::English,
                                                 CardArt::CardIndex(suit, face)),
                               {x, y, 120, 180}, Color::White(), 1, turn);
        }
        for (int i = 0; i < 6; ++i) {
            painter->DrawImage(CardArt::BackName(i % CardArt::kBacks),
                               {40 + static_cast<float>(i) * 30, 40, 60, 90},
                               {1, 1, 1, 0.5f + t / 2}, 1, static_cast<float>(i * 8 - 20));
        }
        for (int i = 0; i < 6; ++i) {
            painter->DrawText(labels[i], {20, 1000 + static_cast<float>(i) * 40, 680, 40},
                              {.size = 30, .color = {1, 1, 1, t}});
        }
        painter->Present();
    }
}

void BM_FrameOf72Cards(benchmark::State& state) {
    DrawTable(state, false);
}
BENCHMARK(BM_FrameOf72Cards)->Unit(benchmark::kMillisecond);

void BM_FrameOf72CardsTurning(benchmark::State& state) {
    DrawTable(state, true);
}
BENCHMARK(BM_FrameOf72CardsTurning)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva
