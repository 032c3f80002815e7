// The silent, recording sound device.
#include "engine/audio/RecordingSoundDevice.h"

#include <algorithm>

namespace torva {

// Stands in for playback by arithmetic on a clock: a voice is just an end time and a loop flag,
// and nothing runs in the background. Play and PlayOneShot add voices, Stop clears them, and
// IsPlaying compares them with the current time. Play, PlayOneShot, Stop and the setters also go
// through Record, which stamps the time and keeps a bounded log for Plays to filter.
RecordingSoundDevice::RecordingSoundDevice(TimeSource now) : now_(std::move(now)) {}

RecordingSoundDevice::Source* RecordingSoundDevice::Find(SoundSource source) {
    if (source < 0 || static_cast<std::size_t>(source) >= sources_.size()) return nullptr;
    return &sources_[static_cast<std::size_t>(source)];
}

const RecordingSoundDevice::Source* RecordingSoundDevice::Find(SoundSource source) const {
    if (source < 0 || static_cast<std::size_t>(source) >= sources_.size()) return nullptr;
    return &sources_[static_cast<std::size_t>(source)];
}

void RecordingSoundDevice::Record(SoundRecord record) {
    // Callers pass 0.0 as a placeholder for the time; the clock is read here.
    record.time = Now();
    records_.push_back(std::move(record));
    if (records_.size() > kKeep) records_.pop_front();
}

SoundSource RecordingSoundDevice::CreateSource(std::string_view name) {
    Source added;
    added.name = std::string(name);
    sources_.push_back(std::move(added));
    return static_cast<SoundSource>(sources_.size() - 1);
}

void RecordingSoundDevice::SetLoop(SoundSource source, bool loop) {
    Source* s = Find(source);
    if (s == nullptr) return;
    s->loop = loop;
    Record({SoundRecord::Kind::Loop, source, {}, 1.0, s->volume, 0.0, loop});
}

void RecordingSoundDevice::Play(SoundSource source, const SoundClip& clip) {
    Source* s = Find(source);
    if (s == nullptr) return;
    // Replaces all voices, one-shots included. A half-second clip started at 10.0 ends at 10.5; a
    // looping one ignores its end.
    s->voices.assign(1, Voice{Now() + clip.Duration(), s->loop});
    Record({SoundRecord::Kind::Play, source, clip.name, 1.0, s->volume, 0.0, s->loop});
}

void RecordingSoundDevice::PlayOneShot(SoundSource source, const SoundClip& clip, double pitch) {
    Source* s = Find(source);
    if (s == nullptr) return;
    const double now = Now();
    // Ended voices are removed here, or a source used only for one-shots would gather them without
    // limit.
    std::erase_if(s->voices, [now](const Voice& v) { return !v.loop && v.end <= now; });
    const SoundClip& played = pitches_.Get(clip, pitch);
    s->voices.push_back(Voice{now + played.Duration(), false});
    // The pitch logged is the clamped one, under the name of the clip passed in.
    Record({SoundRecord::Kind::PlayOneShot, source, clip.name, ClampPitch(pitch), s->volume, 0.0,
            false});
}

void RecordingSoundDevice::Stop(SoundSource source) {
    Source* s = Find(source);
    if (s == nullptr) return;
    s->voices.clear();
    Record({SoundRecord::Kind::Stop, source, {}, 1.0, s->volume, 0.0, false});
}

void RecordingSoundDevice::SetVolume(SoundSource source, float volume) {
    Source* s = Find(source);
    if (s == nullptr) return;
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    Record({SoundRecord::Kind::Volume, source, {}, 1.0, s->volume, 0.0, false});
}

float RecordingSoundDevice::Volume(SoundSource source) const {
    const Source* s = Find(source);
    return s == nullptr ? 0.0f : s->volume;
}

bool RecordingSoundDevice::IsPlaying(SoundSource source) const {
    const Source* s = Find(source);
    if (s == nullptr) return false;
    const double now = Now();
    // The end itself counts as finished: a voice ending at 10.5 is silent at 10.5. With no time
    // source the clock stays at 0.0, so a clip of positive length plays until Stop or another
    // Play.
    return std::any_of(s->voices.begin(), s->voices.end(),
                       [now](const Voice& v) { return v.loop || now < v.end; });
}

void RecordingSoundDevice::Vibrate() {
    ++vibrations_;
    Record({SoundRecord::Kind::Vibrate, kNoSource, {}, 1.0, 1.0f, 0.0, false});
}

void RecordingSoundDevice::Resume() {
    Record({SoundRecord::Kind::Resume, kNoSource, {}, 1.0, 1.0f, 0.0, false});
}

// Copies come out oldest first, and only from records still kept.
std::vector<SoundRecord> RecordingSoundDevice::Plays(SoundSource source) const {
    std::vector<SoundRecord> plays;
    for (const SoundRecord& r : records_) {
        const bool play =
            r.kind == SoundRecord::Kind::Play || r.kind == SoundRecord::Kind::PlayOneShot;
        if (play && (source == kNoSource || r.source == source)) plays.push_back(r);
    }
    return plays;
}

const std::string& RecordingSoundDevice::SourceName(SoundSource source) const {
    // Static, so the reference returned for an unknown id stays valid after the call.
    static const std::string kNone;
    const Source* s = Find(source);
    return s == nullptr ? kNone : s->name;
}

}  // namespace torva
