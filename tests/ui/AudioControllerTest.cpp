// The sound service against the silent recording device on a clock the test moves by hand.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/RecordingSoundDevice.h"
#include "tests/support/TestWorld.h"
#include "ui/AudioController.h"

namespace torva::test {
namespace {

// Runs AudioController against a RecordingSoundDevice, which notes plays, volumes, loops and
// vibrations. The device reads its time from now_, so a clip ends only when a test calls Advance.
// The controller is given the device, and the fixture keeps a plain pointer to it for reading the
// records. Tests call the controller's operations and then look at the last play, or at how far a
// count has moved.
class AudioControllerTest : public ::testing::Test {
protected:
    AudioControllerTest() {
        auto device = std::make_unique<RecordingSoundDevice>([this] { return now_; });
        // The pointer must be taken before the move empties device; it is good for as long as
        // audio_ keeps the device.
        recorder_ = device.get();
        audio_ = std::make_unique<AudioController>(world_.core(), std::move(device));
    }

    // With nothing played yet this gives a Stop record without a source, so a comparison fails
    // cleanly where back() on an empty list would be undefined.
    SoundRecord LastPlay() const {
        const auto plays = recorder_->Plays();
        return plays.empty()
                   ? SoundRecord{SoundRecord::Kind::Stop, kNoSource, {}, 1.0, 1.0f, 0.0, false}
                   : plays.back();
    }
    // Without an argument the plays of all sources are counted together.
    std::size_t PlayCount(SoundSource source = kNoSource) const {
        return recorder_->Plays(source).size();
    }
    void Advance(double seconds) { now_ += seconds; }

    // The world and the clock are declared before audio_, so they outlive the controller and the
    // device that refer to them.
    TestWorld world_;
    double now_ = 0.0;
    RecordingSoundDevice* recorder_ = nullptr;
    std::unique_ptr<AudioController> audio_;
};

TEST_F(AudioControllerTest, TakesFourSourcesInOrderAndLoopsTheMusicSource) {
    EXPECT_EQ(audio_->audioeffect, 0);
    EXPECT_EQ(audio_->audioatmosphere, 1);
    EXPECT_EQ(audio_->audioeffectturn, 2);
    EXPECT_EQ(audio_->audiocards, 3);
    EXPECT_EQ(recorder_->SourceName(audio_->audiocards), "audiocards");
    ASSERT_FALSE(recorder_->Records().empty());
    // Nothing has been called since construction, so the last record is the one the constructor
    // left: the music source set to loop.
    const SoundRecord& loop = recorder_->Records().back();
    EXPECT_EQ(loop.kind, SoundRecord::Kind::Loop);
    EXPECT_EQ(loop.source, audio_->audioatmosphere);
    EXPECT_TRUE(loop.loop);
}

// One row for each effect. The operation name serves only the failure message; play is the member
// function that the test calls through the controller.
struct EffectCase {
    const char* operation;
    void (AudioController::*play)();
    const char* clip;
    bool onCardSource;
    bool vibrates;
};

// PlayCardHit alone uses the card source. Selecting or hitting a card, the button, the two taps
// and the page flip do not vibrate; the other effects do.
const EffectCase kEffects[] = {
    {"PlayCardSelect", &AudioController::PlayCardSelect, "cardselect", false, false},
    {"PlayCardHit", &AudioController::PlayCardHit, "cardhit", true, false},
    {"PlayCardsCombo", &AudioController::PlayCardsCombo, "cardcombo", false, true},
    {"PlayNextTurn", &AudioController::PlayNextTurn, "nextturn", false, true},
    {"NextPlayer", &AudioController::NextPlayer, "nextplayer", false, true},
    {"PlayTimerDown", &AudioController::PlayTimerDown, "timerdown", false, true},
    {"PlayTimerEnd", &AudioController::PlayTimerEnd, "timerend", false, true},
    {"PlayEndGame", &AudioController::PlayEndGame, "endgame", false, true},
    {"PlayMessage", &AudioController::PlayMessage, "message", false, true},
    {"PlayCollect", &AudioController::PlayCollect, "collect", false, true},
    {"PlayButton", &AudioController::PlayButton, "button", false, false},
    {"PlayStart", &AudioController::PlayStart, "start", false, true},
    {"PlayCardsThirtyOne", &AudioController::PlayCardsThirtyOne, "thirtyone", false, true},
    {"PlayCardsPrepare", &AudioController::PlayCardsPrepare, "prepare", false, true},
    {"PlayEndLeaveGame", &AudioController::PlayEndLeaveGame, "endleavegame", false, true},
    {"PlayTapDown", &AudioController::PlayTapDown, "tapdown", false, false},
    {"PlayTapUp", &AudioController::PlayTapUp, "tapup", false, false},
    {"PlayPageFlip", &AudioController::PlayPageFlip, "flip", false, false},
};

TEST_F(AudioControllerTest, EachEffectPlaysItsClipOnItsSourceAndVibratesAsListed) {
    // Both settings are run, so an effect that vibrates with the switch off is caught as well as
    // one that fails to vibrate with it on.
    for (bool vibro : {true, false}) {
        audio_->vibro = vibro;
        for (const EffectCase& c : kEffects) {
            SCOPED_TRACE(std::string(c.operation) + (vibro ? " vibro on" : " vibro off"));
            Advance(1.0);  // every earlier clip has ended, the card source is free
            // Counts build up over the whole table, so each effect is judged by the difference it
            // makes. A card hit refused by a busy source would leave this count unchanged.
            const std::size_t plays = PlayCount();
            const int vibrations = recorder_->Vibrations();
            (audio_.get()->*c.play)();
            ASSERT_EQ(PlayCount(), plays + 1);
            EXPECT_EQ(LastPlay().clip, c.clip);
            EXPECT_EQ(LastPlay().source, c.onCardSource ? audio_->audiocards : audio_->audioeffect);
            EXPECT_EQ(LastPlay().kind, SoundRecord::Kind::PlayOneShot);
            EXPECT_EQ(recorder_->Vibrations() - vibrations, vibro && c.vibrates ? 1 : 0);
        }
    }
}

TEST_F(AudioControllerTest, EffectsSilencedBySfxWhileMusicFollowsItsOwnSwitch) {
    // Switching the effects off mutes them but does not skip them: the plays below are still
    // recorded, at volume 0. The three calls cover the card, effect and turn sources in that
    // order.
    audio_->SetSFX(false);
    EXPECT_EQ(recorder_->Volume(audio_->audioeffect), 0.0f);
    EXPECT_EQ(recorder_->Volume(audio_->audiocards), 0.0f);
    EXPECT_EQ(recorder_->Volume(audio_->audioeffectturn), 0.0f);
    EXPECT_EQ(recorder_->Volume(audio_->audioatmosphere), 1.0f);

    audio_->PlayCardHit();
    EXPECT_EQ(LastPlay().volume, 0.0f);
    audio_->PlayTimerEnd();
    EXPECT_EQ(LastPlay().volume, 0.0f);
    audio_->PlayTurn(1);
    EXPECT_EQ(LastPlay().volume, 0.0f);

    audio_->SetMusic(true);
    EXPECT_EQ(LastPlay().source, audio_->audioatmosphere);
    EXPECT_EQ(LastPlay().volume, 1.0f);
    // A minute on, the looping source still counts as playing; it is SetMusic(false) that ends it.
    Advance(60.0);
    EXPECT_TRUE(recorder_->IsPlaying(audio_->audioatmosphere)) << "the music loops";
    audio_->SetMusic(false);
    EXPECT_FALSE(recorder_->IsPlaying(audio_->audioatmosphere));

    audio_->SetSFX(true);
    audio_->PlayButton();
    EXPECT_EQ(LastPlay().volume, 1.0f);
}

TEST_F(AudioControllerTest, CardSoundsNeverOverlapWhileEffectsDo) {
    const double length = audio_->cardhit.Duration();
    audio_->PlayCardHit();
    audio_->PlayCardHit();
    EXPECT_EQ(PlayCount(audio_->audiocards), 1u);
    // On the clock the first sound runs from 0 to length. The calls at 0 and at length / 2 are
    // dropped, not queued, and the one at 1.5 * length plays, which makes two plays in all.
    Advance(length / 2);
    audio_->PlayCardHit();
    EXPECT_EQ(PlayCount(audio_->audiocards), 1u) << "the first card sound still plays";
    Advance(length);
    audio_->PlayCardHit();
    EXPECT_EQ(PlayCount(audio_->audiocards), 2u) << "played once the first has ended";

    // The effect source has no such rule: two calls at the same instant give two plays.
    audio_->PlayButton();
    audio_->PlayButton();
    EXPECT_EQ(PlayCount(audio_->audioeffect), 2u);
}

TEST_F(AudioControllerTest, HumanTurnWithoutTurnSoundOnlyVibrates) {
    // Set through the field because SetVibro(true) vibrates by itself and would spoil the counts
    // below.
    audio_->vibro = true;
    // This switch silences the sound of NextPlayer but leaves its vibration, so the count goes to
    // 1 without any play.
    world_.core().configSystem.myturnfx = false;
    audio_->NextPlayer();
    EXPECT_EQ(PlayCount(), 0u);
    EXPECT_EQ(recorder_->Vibrations(), 1);

    world_.core().configSystem.myturnfx = true;
    audio_->NextPlayer();
    EXPECT_EQ(LastPlay().clip, "nextplayer");
    EXPECT_EQ(recorder_->Vibrations(), 2);
}

TEST_F(AudioControllerTest, TurnToneRisesASemitonePerStep) {
    struct Case {
        int toneup;
        double pitch;
    };
    // Step 1 is the clip's own pitch, and each step multiplies it by the twelfth root of two: step
    // 2 gives 1.0594631, step 13 is twelve semitones up and gives 2.0, and step 0 is one semitone
    // down.
    for (const Case& c :
         {Case{1, 1.0}, Case{2, 1.0594631}, Case{13, 2.0}, Case{0, 1.0 / 1.0594631}}) {
        SCOPED_TRACE(c.toneup);
        audio_->PlayTurn(c.toneup);
        EXPECT_EQ(LastPlay().source, audio_->audioeffectturn);
        EXPECT_EQ(LastPlay().clip, "turn0");
        EXPECT_NEAR(LastPlay().pitch, c.pitch, 1e-5);
    }
    // The variant picks the clip and not the pitch: 0 plays "turn0" and 1 plays "turn1".
    audio_->variantturn = 1;
    audio_->PlayTurn(1);
    EXPECT_EQ(LastPlay().clip, "turn1");

    const std::size_t plays = PlayCount();
    // The size is one past the last index. Such a variant must play nothing, rather than fall back
    // to another tone.
    audio_->variantturn = static_cast<int>(audio_->TurnSound.size());
    audio_->PlayTurn(1);
    EXPECT_EQ(PlayCount(), plays) << "no such turn tone";
}

TEST_F(AudioControllerTest, MusicIndexOutsideTheListPlaysNothing) {
    // The count and -1 are the nearest wrong indexes at either end of the list; 0 then shows that
    // a valid one plays, and loops.
    const auto count = static_cast<int>(audio_->AtmosphereSound.size());
    audio_->PlayAtmosferSound(count);
    audio_->PlayAtmosferSound(-1);
    EXPECT_EQ(PlayCount(), 0u);
    EXPECT_FALSE(recorder_->IsPlaying(audio_->audioatmosphere));
    audio_->PlayAtmosferSound(0);
    EXPECT_EQ(LastPlay().clip, "music0");
    EXPECT_TRUE(LastPlay().loop);
}

TEST_F(AudioControllerTest, StopPlayKeepsTheMusicAndStopAllSoundEndsEverything) {
    audio_->SetMusic(true);
    audio_->PlayCardHit();
    audio_->PlayEndGame();
    audio_->StopPlay();
    EXPECT_FALSE(recorder_->IsPlaying(audio_->audioeffect));
    EXPECT_FALSE(recorder_->IsPlaying(audio_->audiocards));
    EXPECT_TRUE(recorder_->IsPlaying(audio_->audioatmosphere));

    // Both are started again, since StopAllSound proves nothing on sources that are already
    // silent.
    audio_->PlayCardHit();
    audio_->PlayEndGame();
    audio_->StopAllSound();
    for (SoundSource s : {audio_->audioeffect, audio_->audiocards, audio_->audioatmosphere}) {
        EXPECT_FALSE(recorder_->IsPlaying(s)) << recorder_->SourceName(s);
    }
    // The clock has not moved, so this hit would be dropped as an overlap if the stopped source
    // still counted as busy. The play before it was "endgame", so seeing "cardhit" proves a new
    // one.
    audio_->PlayCardHit();
    EXPECT_EQ(LastPlay().clip, "cardhit") << "a stopped card source takes the next card sound";
}

TEST_F(AudioControllerTest, AdvertPauseOnlyWritesTheLogLine) {
    audio_->SetMusic(true);
    // Counted after the music has started, so an equal count at the end means that the two pause
    // calls left no record on the device.
    const std::size_t records = recorder_->Records().size();
    audio_->AppPauseOnBackgroundAudio(true);
    audio_->AppPauseOnBackgroundAudio(false);
    EXPECT_TRUE(world_.log().Contains("unpause_1"));
    EXPECT_EQ(recorder_->Records().size(), records);
    EXPECT_TRUE(recorder_->IsPlaying(audio_->audioatmosphere));
}

TEST_F(AudioControllerTest, VibrationSwitchVibratesOnceWhenTurnedOn) {
    audio_->SetVibro(true);
    EXPECT_TRUE(audio_->vibro);
    EXPECT_EQ(recorder_->Vibrations(), 1);
    audio_->SetVibro(false);
    // The count staying at 1 covers two things: switching off does not vibrate, and PlayVibro does
    // nothing while the switch is off.
    audio_->PlayVibro();
    EXPECT_EQ(recorder_->Vibrations(), 1);
}

TEST_F(AudioControllerTest, ConfigurationChangeRestoresTheSwitchesFromTheConfiguration) {
    ConfigSystem& config = world_.core().configSystem;
    // The configuration is written directly and the call below applies it. The second half flips
    // both values, so each switch is seen on and off, and neither follows the other.
    config.sfx = false;
    config.music = true;
    audio_->OnAudioConfigurationChanged();
    EXPECT_EQ(recorder_->Volume(audio_->audioeffect), 0.0f);
    EXPECT_EQ(recorder_->Volume(audio_->audiocards), 0.0f);
    EXPECT_TRUE(recorder_->IsPlaying(audio_->audioatmosphere));

    config.sfx = true;
    config.music = false;
    audio_->OnAudioConfigurationChanged();
    EXPECT_EQ(recorder_->Volume(audio_->audioeffectturn), 1.0f);
    EXPECT_FALSE(recorder_->IsPlaying(audio_->audioatmosphere));
}

}  // namespace
}  // namespace torva::test
