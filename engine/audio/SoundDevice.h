// The sound output the game plays through: named sources (channels) that play clips once or in a
// loop, each with its own volume, plus the device vibration. An unknown source is ignored.
#pragma once

#include <string_view>

#include "engine/audio/SoundClip.h"

namespace torva {

using SoundSource = int;
inline constexpr SoundSource kNoSource = -1;

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // A new source, volume 1, not looping. Ids count from 0 in the order of creation.
    virtual SoundSource CreateSource(std::string_view name) = 0;
    // A looping source repeats what Play puts on it until stopped.
    virtual void SetLoop(SoundSource source, bool loop) = 0;
    // Replaces whatever the source plays with the clip (looped when the source loops).
    virtual void Play(SoundSource source, const SoundClip& clip) = 0;
    // Plays the clip once beside whatever the source plays already, `pitch` times faster and higher
    // (held to kMinPitch ... kMaxPitch).
    virtual void PlayOneShot(SoundSource source, const SoundClip& clip, double pitch) = 0;
    virtual void Stop(SoundSource source) = 0;
    // 0 silent ... 1 full; applies at once to what the source plays.
    virtual void SetVolume(SoundSource source, float volume) = 0;
    virtual float Volume(SoundSource source) const = 0;
    virtual bool IsPlaying(SoundSource source) const = 0;
    // A short vibration; desktops have none, so it is only counted (and recorded where recording).
    virtual void Vibrate() = 0;
    virtual int Vibrations() const = 0;
    // Undoes any pause of the output.
    virtual void Resume() = 0;
    // "mixer" or "silent", for the log.
    virtual std::string_view Kind() const = 0;
};

}  // namespace torva
