// The sound service.
#include "ui/AudioController.h"

#include <cmath>

#include "core/CoreController.h"
#include "engine/Log.h"
#include "engine/audio/RecordingSoundDevice.h"

namespace torva {

// Turns the game's sound requests into calls on one sound device, spread over four sources:
// general effects, cards, turn tones and looping music. The named Play operations pick a clip and
// pass it to Onplay, OnplayCards or Effect, which adds a vibration where one is wanted. SetSFX
// works through the volume of the three effect sources, SetMusic by starting or stopping the music
// source, and the vibration follows its own flag. The constructor has to fill in the device before
// it asks for sources, and the other operations rely on both being there.
AudioController::AudioController(CoreController& core, std::unique_ptr<SoundDevice> device)
    : AudioController(core, std::move(device), ClipSynth::SynthAll()) {}

AudioController::AudioController(CoreController& core, std::unique_ptr<SoundDevice> device,
                                 ClipSet clips)
    : coreController(core),
      AtmosphereSound(std::move(clips.atmosphere)),
      TurnSound(std::move(clips.turnSound)),
      start(std::move(clips.start)),
      cardhit(std::move(clips.cardhit)),
      cardcombo(std::move(clips.cardcombo)),
      cardselect(std::move(clips.cardselect)),
      thirtyone(std::move(clips.thirtyone)),
      prepare(std::move(clips.prepare)),
      endgame(std::move(clips.endgame)),
      endleavegame(std::move(clips.endleavegame)),
      tapdown(std::move(clips.tapdown)),
      tapup(std::move(clips.tapup)),
      collect(std::move(clips.collect)),
      timerdown(std::move(clips.timerdown)),
      timerend(std::move(clips.timerend)),
      button(std::move(clips.button)),
      flip(std::move(clips.flip)),
      nextturn(std::move(clips.nextturn)),
      nextplayer(std::move(clips.nextplayer)),
      message(std::move(clips.message)),
      device_(std::move(device)) {
    // A world built without a device plays silently rather than fail.
    if (device_ == nullptr) device_ = std::make_unique<RecordingSoundDevice>();
    // The sources are made in the body because a null device has just been replaced above; asking
    // earlier could dereference null.
    audioeffect = device_->CreateSource("audioeffect");
    audioatmosphere = device_->CreateSource("audioatmosphere");
    audioeffectturn = device_->CreateSource("audioeffectturn");
    audiocards = device_->CreateSource("audiocards");
    // Looping is set once here, so a single Play in PlayAtmosferSound keeps the music going until
    // Stop.
    device_->SetLoop(audioatmosphere, true);
}

// Mutes through the source volume instead of skipping the plays, so callers can request effects
// without checking the switch. The music source is left out, as SetMusic governs it.
void AudioController::SetSFX(bool sfx) {
    const float volume = sfx ? 1.0f : 0.0f;
    for (SoundSource source : {audioeffect, audiocards, audioeffectturn}) {
        if (source != kNoSource) device_->SetVolume(source, volume);
    }
}

void AudioController::SetMusic(bool music) {
    if (music) {
        // Switching the music on requests the first atmosphere clip; an empty clip list makes this
        // do nothing.
        PlayAtmosferSound(0);
    } else {
        device_->Stop(audioatmosphere);
    }
}

void AudioController::PlayAtmosferSound(int select) {
    // The sign is tested before the cast, because -1 cast to size_t would become a huge index.
    if (select < 0 || static_cast<std::size_t>(select) >= AtmosphereSound.size()) return;
    device_->Play(audioatmosphere, AtmosphereSound[static_cast<std::size_t>(select)]);
}

void AudioController::Onplay(const SoundClip& clip) {
    device_->PlayOneShot(audioeffect, clip, 1.0);
}

void AudioController::OnplayCards(const SoundClip& clip) {
    // Card sounds never overlap: a card landing while another still sounds stays quiet.
    if (device_->IsPlaying(audiocards)) return;
    // Cards have a source of their own, so the IsPlaying test above is not tripped by a button or
    // message effect sounding on audioeffect.
    device_->PlayOneShot(audiocards, clip, 1.0);
}

void AudioController::PlayTurn(int toneup) {
    if (variantturn < 0 || static_cast<std::size_t>(variantturn) >= TurnSound.size()) return;
    // Each tone step multiplies the pitch by one semitone. Tone 1 gives scale^0 = 1, the clip as
    // recorded; tone 3 gives about 1.122, and tone 13 about 2, an octave higher.
    const double pitch = std::pow(scale, toneup - 1);
    device_->PlayOneShot(audioeffectturn, TurnSound[static_cast<std::size_t>(variantturn)], pitch);
}

void AudioController::SetVibro(bool on) {
    vibro = on;
    // Switching vibration on gives one at once as a sample; switching it off gives none, since
    // PlayVibro tests the flag just set.
    PlayVibro();
}

void AudioController::PlayVibro() {
    if (vibro) device_->Vibrate();
}

void AudioController::StopPlay() {
    device_->Stop(audioeffect);
    device_->Stop(audiocards);
}

void AudioController::StopAllSound() {
    StopPlay();
    device_->Stop(audioatmosphere);
}

void AudioController::AppPauseOnBackgroundAudio(bool /*pause*/) {
    coreController.log().Write("unpause_1");
}

void AudioController::OnAudioConfigurationChanged() {
    // The output may have been paused or reset by the system; bring it back as configured.
    device_->Resume();
    // The configuration is read afresh here, so the volumes and the music follow its current
    // switches, not what was playing before.
    SetSFX(coreController.configSystem.sfx);
    SetMusic(coreController.configSystem.music);
}

void AudioController::Effect(const SoundClip& clip, bool vibrates) {
    Onplay(clip);
    if (vibrates) PlayVibro();
}

void AudioController::PlayCardSelect() {
    Effect(cardselect, false);
}
void AudioController::PlayCardHit() {
    OnplayCards(cardhit);
}
void AudioController::PlayCardsCombo() {
    Effect(cardcombo, true);
}
void AudioController::PlayNextTurn() {
    Effect(nextturn, true);
}

void AudioController::NextPlayer() {
    // The myturnfx switch silences the sound alone; the vibration below still follows its own
    // flag.
    if (coreController.configSystem.myturnfx) Onplay(nextplayer);
    PlayVibro();
}

void AudioController::PlayTimerDown() {
    Effect(timerdown, true);
}
void AudioController::PlayTimerEnd() {
    Effect(timerend, true);
}
void AudioController::PlayEndGame() {
    Effect(endgame, true);
}
void AudioController::PlayMessage() {
    Effect(message, true);
}
void AudioController::PlayCollect() {
    Effect(collect, true);
}
void AudioController::PlayButton() {
    Effect(button, false);
}
void AudioController::PlayStart() {
    Effect(start, true);
}
void AudioController::PlayCardsThirtyOne() {
    Effect(thirtyone, true);
}
void AudioController::PlayCardsPrepare() {
    Effect(prepare, true);
}
void AudioController::PlayEndLeaveGame() {
    Effect(endleavegame, true);
}
void AudioController::PlayTapDown() {
    Effect(tapdown, false);
}
void AudioController::PlayTapUp() {
    Effect(tapup, false);
}
void AudioController::PlayPageFlip() {
    Effect(flip, false);
}

}  // namespace torva
