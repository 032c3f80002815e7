// The silent sound device: used where no audio device opens (servers, CI) and in tests. It records
// every call, and models a source as busy for the length of what it plays, measured on a time
// source given to it, so a test on a virtual clock sees a card sound end.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/SoundDevice.h"

namespace torva {

struct SoundRecord {
    enum class Kind { Play, PlayOneShot, Stop, Volume, Loop, Vibrate, Resume };
    Kind kind;
    SoundSource source = kNoSource;
    std::string clip;     // the clip's name for plays
    double pitch = 1.0;   // the factor applied, for plays
    float volume = 1.0f;  // the source's volume at the time (the new one for Volume)
    double time = 0.0;    // the time source's reading
    bool loop = false;    // for Play and Loop
};

class RecordingSoundDevice : public SoundDevice {
public:
    using TimeSource = std::function<double()>;
    // `now` answers seconds on any steady scale; none gives a clock that never moves.
    explicit RecordingSoundDevice(TimeSource now = {});

    SoundSource CreateSource(std::string_view name) override;
    void SetLoop(SoundSource source, bool loop) override;
    void Play(SoundSource source, const SoundClip& clip) override;
    void PlayOneShot(SoundSource source, const SoundClip& clip, double pitch) override;
    void Stop(SoundSource source) override;
    void SetVolume(SoundSource source, float volume) override;
    float Volume(SoundSource source) const override;
    bool IsPlaying(SoundSource source) const override;
    void Vibrate() override;
    int Vibrations() const override { return vibrations_; }
    void Resume() override;
    std::string_view Kind() const override { return "silent"; }

    // The newest kKeep records, oldest first.
    const std::deque<SoundRecord>& Records() const { return records_; }
    // The plays (both kinds) of one source, or of all sources for kNoSource.
    std::vector<SoundRecord> Plays(SoundSource source = kNoSource) const;
    void ClearRecords() { records_.clear(); }
    const std::string& SourceName(SoundSource source) const;

    // A program that runs on silently plays for hours; the oldest records go.
    static constexpr std::size_t kKeep = 5000;

private:
    struct Voice {
        double end;
        bool loop;
    };
    struct Source {
        std::string name;
        bool loop = false;
        float volume = 1.0f;
        std::vector<Voice> voices;
    };

    Source* Find(SoundSource source);
    const Source* Find(SoundSource source) const;
    void Record(SoundRecord record);
    double Now() const { return now_ ? now_() : 0.0; }

    TimeSource now_;
    std::vector<Source> sources_;
    std::deque<SoundRecord> records_;
    PitchCache pitches_;
    int vibrations_ = 0;
};

}  // namespace torva
