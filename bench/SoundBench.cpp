// How long the synthesis of every sound clip takes at start.
#include <benchmark/benchmark.h>

#include "engine/audio/ClipSynth.h"

namespace torva::bench {
namespace {

void BM_SynthAllClips(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        ClipSet clips = ClipSynth::SynthAll();
        samples = 0;
        for (const SoundClip* clip : clips.All()) samples += clip->samples.size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SynthAllClips)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva::bench
