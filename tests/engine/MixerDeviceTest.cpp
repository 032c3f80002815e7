// The SDL2_mixer device on SDL's dummy audio driver, and the silent fallback when no output opens.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/MixerSoundDevice.h"
#include "engine/audio/SoundOutput.h"

namespace torva::test {
namespace {

TEST(MixerSoundDevice, FallsBackToTheSilentDeviceWithOneLogLineWhenNoOutputOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log log;
    double now = 0.0;
    auto device = OpenSoundDevice(log, [&now] { return now; });
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Kind(), "silent");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines().front().find("playing silently"), std::string::npos);
    // And it plays on.
    const SoundSource s = device->CreateSource("effect");
    const ClipSet clips = ClipSynth::SynthAll();
    device->PlayOneShot(s, clips.button, 1.0);
    EXPECT_TRUE(device->IsPlaying(s));
    now = 1.0;
    EXPECT_FALSE(device->IsPlaying(s));
}

TEST(MixerSoundDevice, PlaysOnTheDummyDriverOrFallsBack) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log log;
    auto device = OpenSoundDevice(log);
    ASSERT_NE(device, nullptr);
    if (device->Kind() == "silent") {
        // Some SDL builds lack the dummy driver; the fallback is then what a server would get.
        EXPECT_EQ(log.Lines().size(), 1u);
        GTEST_SKIP() << log.Lines().front();
    }
    EXPECT_TRUE(log.Lines().empty());
    const ClipSet clips = ClipSynth::SynthAll();
    const SoundSource effect = device->CreateSource("effect");
    const SoundSource music = device->CreateSource("music");
    device->SetLoop(music, true);

    device->Play(music, clips.atmosphere[0]);
    EXPECT_TRUE(device->IsPlaying(music));
    for (int i = 0; i < MixerSoundDevice::kVoices + 2; ++i) {
        device->PlayOneShot(effect, clips.turnSound[0], 1.0 + 0.1 * i);  // voices run out
    }
    EXPECT_TRUE(device->IsPlaying(effect));
    device->SetVolume(effect, 0.0f);
    EXPECT_EQ(device->Volume(effect), 0.0f);
    device->Stop(effect);
    EXPECT_FALSE(device->IsPlaying(effect));
    EXPECT_TRUE(device->IsPlaying(music)) << "sources are independent";
    device->Stop(music);
    EXPECT_FALSE(device->IsPlaying(music));
    device->Vibrate();
    EXPECT_EQ(device->Vibrations(), 1);
    device->Resume();

    // One mixer per process: a second world gets the silent device.
    Log second;
    auto other = OpenSoundDevice(second);
    EXPECT_EQ(other->Kind(), "silent");
    EXPECT_NE(second.Lines().front().find("already open"), std::string::npos);

    // Closed, it opens again.
    device.reset();
    std::string error;
    EXPECT_NE(MixerSoundDevice::Open(&error), nullptr) << error;
}

}  // namespace
}  // namespace torva::test
