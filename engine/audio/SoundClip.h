// A sound clip as the sound devices take it: 16-bit PCM samples with a name, and the resampling
// that gives a clip its pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace torva {

struct SoundClip {
    std::string name;
    int sampleRate = 44100;  // 44100 or 22050
    int channels = 1;        // 1 mono, 2 stereo (samples interleaved)
    std::vector<std::int16_t> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Duration() const {
        return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
    }
};

// Pitch factors are held to this range: a wild factor would make a huge or an empty clip.
inline constexpr double kMinPitch = 0.25;
inline constexpr double kMaxPitch = 4.0;
double ClampPitch(double factor);

// The clip played `factor` times faster (higher by that frequency ratio, shorter by it), by linear
// interpolation; the name stays.
SoundClip Repitch(const SoundClip& clip, double factor);

// Resampled clips by name and pitch factor, so a repeated turn tone is resampled once. Clip names
// identify clips: two different clips under one name would share entries.
class PitchCache {
public:
    // The clip itself for a factor of 1; the reference stays valid until the next Get.
    const SoundClip& Get(const SoundClip& clip, double factor);
    std::size_t Size() const { return cache_.size(); }

    static constexpr std::size_t kKeep = 64;

private:
    std::map<std::pair<std::string, long>, SoundClip> cache_;
};

// The key of a pitch factor: factors closer than a millionth share a resampled clip.
long PitchKey(double factor);

}  // namespace torva
