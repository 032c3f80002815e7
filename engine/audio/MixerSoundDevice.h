// The sound device over SDL2_mixer: each source is a group of mixer channels, so one-shot clips on
// a source overlap; clips are converted once to the output's format (per pitch) and kept as chunks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundDevice.h"

struct Mix_Chunk;

namespace torva {

class MixerSoundDevice : public SoundDevice {
public:
    // Opens the audio output; none (no device, or the mixer already held by another world) gives
    // null and the reason in `error`.
    static std::unique_ptr<MixerSoundDevice> Open(std::string* error);
    ~MixerSoundDevice() override;
    MixerSoundDevice(const MixerSoundDevice&) = delete;
    MixerSoundDevice& operator=(const MixerSoundDevice&) = delete;

    SoundSource CreateSource(std::string_view name) override;
    void SetLoop(SoundSource source, bool loop) override;
    void Play(SoundSource source, const SoundClip& clip) override;
    void PlayOneShot(SoundSource source, const SoundClip& clip, double pitch) override;
    void Stop(SoundSource source) override;
    void SetVolume(SoundSource source, float volume) override;
    float Volume(SoundSource source) const override;
    bool IsPlaying(SoundSource source) const override;
    void Vibrate() override { ++vibrations_; }
    int Vibrations() const override { return vibrations_; }
    void Resume() override;
    std::string_view Kind() const override { return "mixer"; }

    // Voices (mixer channels) per source: how many one-shot clips of a source sound at once.
    static constexpr int kVoices = 4;
    // Converted chunks kept before the unused ones are dropped.
    static constexpr std::size_t kKeepChunks = 128;

private:
    struct Source {
        std::string name;
        bool loop = false;
        float volume = 1.0f;
        int firstChannel = 0;
    };
    struct Chunk {
        std::vector<std::uint8_t> data;  // owned here: quick-loaded chunks only point at it
        Mix_Chunk* chunk = nullptr;
    };

    MixerSoundDevice(int rate, std::uint16_t format, int channels);
    Source* Find(SoundSource source);
    const Source* Find(SoundSource source) const;
    Mix_Chunk* ChunkFor(const SoundClip& clip, double pitch);
    void DropUnusedChunks();
    int FreeVoice(const Source& source) const;

    int rate_;
    std::uint16_t format_;
    int outChannels_;
    std::vector<Source> sources_;
    std::map<std::pair<std::string, long>, Chunk> chunks_;
    PitchCache pitches_;
    int vibrations_ = 0;
};

}  // namespace torva
