// The synthesised clips and the resampling behind the pitch.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/RecordingSoundDevice.h"

namespace torva::test {
namespace {

// The cases here hold synthesised clips to measurable properties, then check pitch shifting and
// playback timing on small hand-made clips. Rms, Peak and Difference reduce sample data to single
// numbers, so that loudness and likeness can be compared with fixed thresholds. The fixture
// synthesises a whole ClipSet for the clip cases, while the later cases build ramps and constant
// tones whose resampled values and lengths can be worked out by hand.
double Rms(const SoundClip& clip) {
    double sum = 0.0;
    for (auto s : clip.samples) sum += static_cast<double>(s) * s;
    return clip.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(clip.samples.size()));
}

// Widening to int before taking the magnitude lets a sample of -32768 count as 32768, which a
// 16-bit value could not hold.
int Peak(const SoundClip& clip) {
    int peak = 0;
    for (auto s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// The RMS of the difference of two clips over the shorter one, against the quieter clip's RMS.
double Difference(const SoundClip& a, const SoundClip& b) {
    const std::size_t n = std::min(a.samples.size(), b.samples.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Working in double matters for the square: two samples can lie 65535 apart, and that
        // squared exceeds a 32-bit int.
        const double d = static_cast<double>(a.samples[i]) - b.samples[i];
        sum += d * d;
    }
    // Dividing by the quieter RMS makes the result independent of overall level. Identical clips
    // give 0, and a clip against itself at 80% volume gives 0.2 / 0.8 = 0.25, so a mere change of
    // volume stays under the 0.3 that counts as different.
    return std::sqrt(sum / static_cast<double>(n)) / std::min(Rms(a), Rms(b));
}

// GoogleTest builds a new fixture for each test, so every clip test synthesises its own set and
// shares no clip data with the others.
class ClipSynthTest : public ::testing::Test {
protected:
    ClipSet clips_ = ClipSynth::SynthAll();
};

TEST_F(ClipSynthTest, EveryClipIsNamedAudibleAndShort) {
    const auto all = clips_.All();
    // The sizes are asserted, not just expected, because the loop below indexes atmosphere[0].
    ASSERT_EQ(all.size(), 18u + 2u + 1u);
    ASSERT_GE(clips_.turnSound.size(), 2u);
    ASSERT_EQ(clips_.atmosphere.size(), 1u);
    std::set<std::string> names;
    for (const SoundClip* clip : all) {
        SCOPED_TRACE(clip->name);
        names.insert(clip->name);
        EXPECT_TRUE(clip->sampleRate == 44100 || clip->sampleRate == 22050);
        EXPECT_TRUE(clip->channels == 1 || clip->channels == 2);
        EXPECT_EQ(clip->samples.size() % static_cast<std::size_t>(clip->channels), 0u);
        EXPECT_GT(Peak(*clip), 8000) << "audible";
        // The music is recognised by address, which relies on All() returning pointers into clips_
        // itself and not to copies.
        const bool music = clip == &clips_.atmosphere[0];
        if (music) {
            EXPECT_GE(clip->Duration(), 2.0);
            EXPECT_LE(clip->Duration(), 10.0);
        } else {
            EXPECT_GT(clip->Duration(), 0.02);
            EXPECT_LT(clip->Duration(), 0.6);
            // Effects start and end at rest, so they do not click.
            EXPECT_LT(std::abs(clip->samples.front()), 400);
            EXPECT_LT(std::abs(clip->samples.back()), 400);
        }
    }
    // A repeated name collapses in the set, so one duplicate among the 21 clips would leave 20
    // names.
    EXPECT_EQ(names.size(), all.size()) << "names are unique";
    EXPECT_EQ(clips_.cardhit.name, "cardhit");
    EXPECT_EQ(clips_.flip.name, "flip");
}

TEST_F(ClipSynthTest, NoTwoClipsSoundAlike) {
    const auto all = clips_.All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            SCOPED_TRACE(all[i]->name + " vs " + all[j]->name);
            // Samples are compared by index, and in a stereo clip the channels are interleaved, so
            // equal indices in a mono and a stereo clip would be different moments.
            if (all[i]->channels != all[j]->channels) continue;
            EXPECT_GT(Difference(*all[i], *all[j]), 0.3);
        }
    }
}

TEST_F(ClipSynthTest, MusicLoopEndRunsIntoItsStartWithoutAJump) {
    const SoundClip& music = clips_.atmosphere[0];
    ASSERT_EQ(music.channels, 2);
    const std::size_t frames = music.Frames();
    for (std::size_t c = 0; c < 2; ++c) {
        int largestStep = 0;
        for (std::size_t i = 1; i < frames; ++i) {
            // Sample i of channel c sits at i * 2 + c, so each step compares neighbouring frames
            // of one channel.
            largestStep = std::max(
                largestStep, std::abs(music.samples[i * 2 + c] - music.samples[(i - 1) * 2 + c]));
        }
        const int wrap = std::abs(music.samples[c] - music.samples[(frames - 1) * 2 + c]);
        // The loop point passes if its step is no larger than one already heard inside the music.
        // The check below rules out a constant channel, where 0 <= 0 would pass.
        EXPECT_LE(wrap, largestStep) << "channel " << c;
        EXPECT_GT(largestStep, 0);
    }
}

TEST_F(ClipSynthTest, SynthesisIsRepeatable) {
    const ClipSet again = ClipSynth::SynthAll();
    // Vector equality compares every sample, so any variation between two runs fails here.
    EXPECT_EQ(again.prepare.samples, clips_.prepare.samples);
    EXPECT_EQ(again.atmosphere[0].samples, clips_.atmosphere[0].samples);
}

TEST(Repitch, ShortensByTheFactorAndKeepsTheWaveform) {
    SoundClip ramp{"ramp", 44100, 1, {}};
    for (int i = 0; i < 1001; ++i) ramp.samples.push_back(static_cast<std::int16_t>(i * 10));
    const SoundClip up = Repitch(ramp, 2.0);
    // Reading positions 0, 2, ... 1000 gives 1000 / 2 + 1 = 501 samples, and the last is still the
    // ramp's final 10000.
    ASSERT_EQ(up.samples.size(), 501u);
    EXPECT_EQ(up.samples[1], 20);
    EXPECT_EQ(up.samples.back(), 10000);
    const SoundClip down = Repitch(ramp, 0.5);
    ASSERT_EQ(down.samples.size(), 2001u);
    // Output sample 1 falls at position 0.5, halfway between 0 and 10.
    EXPECT_EQ(down.samples[1], 5) << "interpolated";
    // Factors outside the range are clamped to its nearer end, while NaN, which has no nearer end,
    // leaves the samples as they were.
    EXPECT_EQ(Repitch(ramp, 1e9).samples.size(), Repitch(ramp, kMaxPitch).samples.size());
    EXPECT_EQ(Repitch(ramp, -3.0).samples.size(), Repitch(ramp, kMinPitch).samples.size());
    EXPECT_EQ(Repitch(ramp, std::nan("")).samples, ramp.samples);

    SoundClip stereo{"st", 22050, 2, {1, -1, 3, -3, 5, -5}};
    // Resampling moves by whole frames: frames 0 and 2 remain, each with its left and right sample
    // together.
    EXPECT_EQ(Repitch(stereo, 2.0).samples, (std::vector<std::int16_t>{1, -1, 5, -5}));
}

TEST(PitchCache, ResamplesOncePerFactor) {
    SoundClip tone{"tone", 44100, 1, std::vector<std::int16_t>(4410, 100)};
    PitchCache cache;
    // At factor 1 the caller gets its own clip back and nothing is stored, which is why Size() is
    // still 1 after the factor 2 calls.
    EXPECT_EQ(&cache.Get(tone, 1.0), &tone);
    const SoundClip& up = cache.Get(tone, 2.0);
    EXPECT_EQ(&cache.Get(tone, 2.0), &up);
    EXPECT_NEAR(up.Duration(), tone.Duration() / 2, 1e-3);
    EXPECT_EQ(cache.Size(), 1u);
    // The factors run from 1.00 to 2.99, and however many are asked for, the cache may not grow
    // past kKeep.
    for (int i = 0; i < 200; ++i) cache.Get(tone, 1.0 + i * 0.01);
    EXPECT_LE(cache.Size(), PitchCache::kKeep);
}

TEST(RecordingSoundDevice, SourceIsBusyForThePlayedLength) {
    double now = 0.0;
    // The device reads time through this lambda, so assigning to now moves its clock without
    // waiting.
    RecordingSoundDevice device([&now] { return now; });
    const SoundSource s = device.CreateSource("s");
    SoundClip tone{"tone", 44100, 1, std::vector<std::int16_t>(44100, 100)};  // one second
    device.PlayOneShot(s, tone, 2.0);
    now = 0.49;
    EXPECT_TRUE(device.IsPlaying(s));
    now = 0.51;
    EXPECT_FALSE(device.IsPlaying(s)) << "twice as fast, half as long";
    device.PlayOneShot(s, tone, 1.0);
    // This play began at 0.51, so one second of sound ends at 1.51, between the two checks.
    now = 1.5;
    EXPECT_TRUE(device.IsPlaying(s));
    now = 1.52;
    EXPECT_FALSE(device.IsPlaying(s));

    device.SetLoop(s, true);
    device.Play(s, tone);
    now = 100.0;
    EXPECT_TRUE(device.IsPlaying(s));
    device.Stop(s);
    EXPECT_FALSE(device.IsPlaying(s));

    // Unknown sources are ignored.
    device.PlayOneShot(7, tone, 1.0);
    device.SetVolume(-1, 0.5f);
    EXPECT_FALSE(device.IsPlaying(7));
    // Two one-shots and the looped Play are recorded; the call on unknown source 7 is not.
    EXPECT_EQ(device.Plays().size(), 3u);
}

}  // namespace
}  // namespace torva::test
