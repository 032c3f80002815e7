// Resampling for pitch, and its cache.
#include "engine/audio/SoundClip.h"

#include <algorithm>
#include <cmath>

namespace torva {

// Changes pitch by stepping through a clip faster or slower at an unchanged sample rate, so its
// length changes too. PitchCache::Get keeps the results under clip name and PitchKey; both that
// key and Repitch pass the factor through ClampPitch, which turns NaN and infinity into 1.0 and
// limits the rest.
double ClampPitch(double factor) {
    if (!std::isfinite(factor)) return 1.0;
    return std::clamp(factor, kMinPitch, kMaxPitch);
}

long PitchKey(double factor) {
    return std::lround(ClampPitch(factor) * 1e6);
}

SoundClip Repitch(const SoundClip& clip, double factor) {
    factor = ClampPitch(factor);
    SoundClip out{clip.name, clip.sampleRate, clip.channels, {}};
    const std::size_t frames = clip.Frames();
    if (frames == 0 || factor == 1.0) {
        out.samples = clip.samples;
        return out;
    }
    const auto channels = static_cast<std::size_t>(clip.channels);
    // Four frames at 1.5 give floor(3 / 1.5) + 1 = 3 frames, read at 0, 1.5 and 3.
    const auto outFrames =
        static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / factor)) + 1;
    out.samples.resize(outFrames * channels);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * factor;
        const auto left = std::min(static_cast<std::size_t>(pos), frames - 1);
        const std::size_t right = std::min(left + 1, frames - 1);
        const double frac = pos - static_cast<double>(left);
        for (std::size_t c = 0; c < channels; ++c) {
            const double a = clip.samples[left * channels + c];
            const double b = clip.samples[right * channels + c];
            out.samples[i * channels + c] =
                static_cast<std::int16_t>(std::lround(a + (b - a) * frac));
        }
    }
    return out;
}

const SoundClip& PitchCache::Get(const SoundClip& clip, double factor) {
    const long key = PitchKey(factor);
    // Returns the caller's own clip, so the reference lives only as long as that does.
    if (key == PitchKey(1.0)) return clip;
    auto found = cache_.find({clip.name, key});
    if (found != cache_.end()) return found->second;
    // Pitches come from a handful of turn tones; a full cache means something unusual, so start
    // over.
    if (cache_.size() >= kKeep) cache_.clear();
    // Built from the rounded key, so the entry does not depend on which factor came first. A later
    // clear ends references given out earlier.
    return cache_.emplace(std::pair{clip.name, key}, Repitch(clip, static_cast<double>(key) / 1e6))
        .first->second;
}

}  // namespace torva
