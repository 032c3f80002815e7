// The SDL2_mixer sound device.
#include "engine/audio/MixerSoundDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <SDL.h>
#include <SDL_mixer.h>

namespace torva {

// Plays clips through one process-wide mixer, which Open starts and the destructor shuts down.
// Each source owns a fixed run of neighbouring channels, found from its id. Play and PlayOneShot
// both fetch a chunk from ChunkFor, which repitches the clip, converts it to the output's format
// and keeps the result, then start it on one of the source's channels. The chunks are shared by
// the sources, so one may be dropped only while no channel is playing it.
std::unique_ptr<MixerSoundDevice> MixerSoundDevice::Open(std::string* error) {
    auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // The mixer is one per process; a second world plays silently rather than share its channels.
    if (Mix_QuerySpec(&rate, &format, &channels) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the mixer is already open");
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // Copied before the shutdown below, which could overwrite the library's shared error text.
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    // The output opened may differ from the one asked for in rate or channel count, so ChunkFor
    // converts to the values read back here.
    Mix_QuerySpec(&rate, &format, &channels);
    // Drops the channels the mixer opens with, so that numbering starts at CreateSource's first
    // block.
    Mix_AllocateChannels(0);
    return std::unique_ptr<MixerSoundDevice>(new MixerSoundDevice(rate, format, channels));
}

MixerSoundDevice::MixerSoundDevice(int rate, std::uint16_t format, int channels)
    : rate_(rate), format_(format), outChannels_(channels) {}

MixerSoundDevice::~MixerSoundDevice() {
    Mix_HaltChannel(-1);
    for (auto& [key, chunk] : chunks_) Mix_FreeChunk(chunk.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Ids are indexes into sources_; one out of range gives null, and the pointer lasts only until
// CreateSource grows the vector.
MixerSoundDevice::Source* MixerSoundDevice::Find(SoundSource source) {
    if (source < 0 || static_cast<std::size_t>(source) >= sources_.size()) return nullptr;
    return &sources_[static_cast<std::size_t>(source)];
}

const MixerSoundDevice::Source* MixerSoundDevice::Find(SoundSource source) const {
    if (source < 0 || static_cast<std::size_t>(source) >= sources_.size()) return nullptr;
    return &sources_[static_cast<std::size_t>(source)];
}

SoundSource MixerSoundDevice::CreateSource(std::string_view name) {
    // Source 0 gets channels 0 to 3, source 2 gets 8 to 11.
    const int first = static_cast<int>(sources_.size()) * kVoices;
    Mix_AllocateChannels(first + kVoices);
    for (int ch = first; ch < first + kVoices; ++ch) Mix_Volume(ch, MIX_MAX_VOLUME);
    // The group tag is the source id, so the mixer can name a source's oldest voice.
    Mix_GroupChannels(first, first + kVoices - 1, static_cast<int>(sources_.size()));
    sources_.push_back(Source{std::string(name), false, 1.0f, first});
    return static_cast<SoundSource>(sources_.size() - 1);
}

// Only Play reads the flag, so a clip already sounding goes on the way it was started.
void MixerSoundDevice::SetLoop(SoundSource source, bool loop) {
    if (Source* s = Find(source)) s->loop = loop;
}

Mix_Chunk* MixerSoundDevice::ChunkFor(const SoundClip& clip, double pitch) {
    const std::pair key{clip.name, PitchKey(pitch)};
    if (auto found = chunks_.find(key); found != chunks_.end()) return found->second.chunk;
    const SoundClip& played = pitches_.Get(clip, pitch);
    if (played.samples.empty()) return nullptr;
    SDL_AudioCVT cvt;
    const int need =
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(played.channels),
                          played.sampleRate, format_, static_cast<Uint8>(outChannels_), rate_);
    if (need < 0) return nullptr;
    // Room is made before the insertion, as the new chunk is not playing yet and would be dropped.
    // If every kept chunk is playing, the map grows past the limit.
    if (chunks_.size() >= kKeepChunks) DropUnusedChunks();
    const std::size_t bytes = played.samples.size() * sizeof(std::int16_t);
    Chunk& entry = chunks_[key];
    // Conversion happens in place, so the buffer needs its largest size first: 88200 bytes of mono
    // become 176400 in stereo at the same rate.
    entry.data.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(entry.data.data(), played.samples.data(), bytes);
    std::size_t length = bytes;
    if (need == 1) {
        cvt.buf = entry.data.data();
        cvt.len = static_cast<int>(bytes);
        SDL_ConvertAudio(&cvt);
        length = static_cast<std::size_t>(cvt.len_cvt);
    }
    entry.data.resize(length);
    // The chunk points into entry.data, which must not be resized from here on; map entries keep
    // their address when others come and go.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(entry.data.data(), static_cast<Uint32>(length));
    if (chunk == nullptr) {
        chunks_.erase(key);
        return nullptr;
    }
    entry.chunk = chunk;
    return chunk;
}

void MixerSoundDevice::DropUnusedChunks() {
    std::set<Mix_Chunk*> playing;
    const int total = static_cast<int>(sources_.size()) * kVoices;
    for (int ch = 0; ch < total; ++ch) {
        // Mix_GetChunk may still name a finished channel's old, freed chunk, so only busy channels
        // are asked.
        if (Mix_Playing(ch) != 0) playing.insert(Mix_GetChunk(ch));
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (playing.count(it->second.chunk) != 0) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second.chunk);
        it = chunks_.erase(it);
    }
}

int MixerSoundDevice::FreeVoice(const Source& source) const {
    for (int ch = source.firstChannel; ch < source.firstChannel + kVoices; ++ch) {
        if (Mix_Playing(ch) == 0) return ch;
    }
    return -1;
}

void MixerSoundDevice::Play(SoundSource source, const SoundClip& clip) {
    Source* s = Find(source);
    if (s == nullptr) return;
    Stop(source);
    if (Mix_Chunk* chunk = ChunkFor(clip, 1.0)) {
        Mix_PlayChannel(s->firstChannel, chunk, s->loop ? -1 : 0);
    }
}

void MixerSoundDevice::PlayOneShot(SoundSource source, const SoundClip& clip, double pitch) {
    const Source* s = Find(source);
    if (s == nullptr) return;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (chunk == nullptr) return;
    int voice = FreeVoice(*s);
    // All voices busy: the newest sound matters more than the oldest one.
    if (voice < 0) {
        // Gives -1 if the voices ended since FreeVoice looked, and the first channel then serves.
        voice = Mix_GroupOldest(source);
        if (voice < 0) voice = s->firstChannel;
        Mix_HaltChannel(voice);
    }
    Mix_PlayChannel(voice, chunk, 0);
}

void MixerSoundDevice::Stop(SoundSource source) {
    const Source* s = Find(source);
    if (s == nullptr) return;
    for (int ch = s->firstChannel; ch < s->firstChannel + kVoices; ++ch) Mix_HaltChannel(ch);
}

void MixerSoundDevice::SetVolume(SoundSource source, float volume) {
    Source* s = Find(source);
    if (s == nullptr) return;
    // Mix_Volume takes a negative level as a query and changes nothing, so the clamp matters. With
    // the mixer's maximum of 128, 0.3 becomes 38.
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    const int level = static_cast<int>(std::lround(s->volume * MIX_MAX_VOLUME));
    for (int ch = s->firstChannel; ch < s->firstChannel + kVoices; ++ch) Mix_Volume(ch, level);
}

float MixerSoundDevice::Volume(SoundSource source) const {
    const Source* s = Find(source);
    return s == nullptr ? 0.0f : s->volume;
}

bool MixerSoundDevice::IsPlaying(SoundSource source) const {
    const Source* s = Find(source);
    if (s == nullptr) return false;
    for (int ch = s->firstChannel; ch < s->firstChannel + kVoices; ++ch) {
        if (Mix_Playing(ch) != 0) return true;
    }
    return false;
}

void MixerSoundDevice::Resume() {
    Mix_Resume(-1);
}

}  // namespace torva
