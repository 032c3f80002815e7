// The sound service of one world: effects, the background music and the vibration, all under the
// configuration's switches. Every screen plays its sounds through these operations.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/SoundDevice.h"

namespace torva {

class CoreController;

class AudioController {
public:
    // Takes the device (OpenSoundDevice gives one; null plays silently) and makes its four sources;
    // the clips are synthesised here unless given.
    AudioController(CoreController& core, std::unique_ptr<SoundDevice> device);
    AudioController(CoreController& core, std::unique_ptr<SoundDevice> device, ClipSet clips);
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    void SetSFX(bool sfx);
    void SetMusic(bool music);
    void PlayAtmosferSound(int select);
    void Onplay(const SoundClip& clip);
    void OnplayCards(const SoundClip& clip);
    void PlayTurn(int toneup);
    void SetVibro(bool on);
    void PlayVibro();
    void StopPlay();
    void StopAllSound();
    void AppPauseOnBackgroundAudio(bool pause);
    void OnAudioConfigurationChanged();

    void PlayCardSelect();
    void PlayCardHit();
    void PlayCardsCombo();
    void PlayNextTurn();
    void NextPlayer();
    void PlayTimerDown();
    void PlayTimerEnd();
    void PlayEndGame();
    void PlayMessage();
    void PlayCollect();
    void PlayButton();
    void PlayStart();
    void PlayCardsThirtyOne();
    void PlayCardsPrepare();
    void PlayEndLeaveGame();
    void PlayTapDown();
    void PlayTapUp();
    void PlayPageFlip();

    SoundDevice& device() { return *device_; }

    CoreController& coreController;
    // The device's sources, made by the constructor in this order.
    SoundSource audioeffect = kNoSource;
    SoundSource audioatmosphere = kNoSource;  // loops
    SoundSource audioeffectturn = kNoSource;
    SoundSource audiocards = kNoSource;

    std::vector<SoundClip> AtmosphereSound;
    std::vector<SoundClip> TurnSound;
    int variantturn = 0;
    static constexpr double scale = 1.0594631;

    SoundClip start, cardhit, cardcombo, cardselect, thirtyone, prepare, endgame, endleavegame,
        tapdown, tapup, collect, timerdown, timerend, button, flip, nextturn, nextplayer, message;

    bool vibro = false;

private:
    std::unique_ptr<SoundDevice> device_;

    // The effect source's clip, and a vibration when `vibrates`.
    void Effect(const SoundClip& clip, bool vibrates);
};

}  // namespace torva
