// The clip synthesiser: additive tones and filtered noise, each with an attack, an exponential
// decay and a short release so no clip starts or ends with a click.
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>

namespace torva {
namespace {

constexpr double kRelease = 0.005;

struct Note {
    double start;
    double length;
    double freq;
    double amp;
    double decay = 0.0;  // time constant in seconds; 0 holds the level
    std::array<double, 5> harmonics = {1.0, 0.0, 0.0, 0.0,
                                       0.0};  // amplitudes of the 1st ... 5th harmonics
    double freqEnd = 0.0;                     // a glide to this frequency over the note; 0 for none
    double attack = 0.004;
};

struct Noise {
    double start;
    double length;
    double amp;
    double decay = 0.0;
    double lowpass = 8000.0;  // cutoff in Hz
    double lowpassEnd = 0.0;  // a sweep of the cutoff; 0 for none
    double highpass = 0.0;    // 0 for none
    double attack = 0.002;
    std::uint32_t seed = 0x9e3779b9u;
};

// Attack, exponential decay and release, stepped per sample: exp() per sample would dominate.
class Envelope {
public:
    Envelope(int rate, double length, double attack, double decay)
        : attackSamples_(std::max(1.0, attack * rate)),
          releaseStart_(std::max(0.0, (length - kRelease) * rate)),
          releaseSamples_(kRelease * rate),
          step_(decay > 0.0 ? std::exp(-1.0 / (decay * rate)) : 1.0) {}

    // The level of sample i; calls come with i = 0, 1, 2, ...
    double Next(double i) {
        double level = i < attackSamples_ ? i / attackSamples_ : (decayed_ *= step_);
        if (i > releaseStart_) level *= std::max(0.0, 1.0 - (i - releaseStart_) / releaseSamples_);
        return level;
    }

private:
    double attackSamples_;
    double releaseStart_;
    double releaseSamples_;
    double step_;
    double decayed_ = 1.0;
};

using Harmonics = std::array<double, 5>;

// Wavetable oscillators: one table per timbre (its harmonics summed once), read with a 32-bit phase
// and linear interpolation. Sine calls per sample and per harmonic would cost tens of milliseconds.
class Synth {
public:
    explicit Synth(int rate) : rate_(rate), sine_(kTable + 1) {
        for (std::size_t i = 0; i <= kTable; ++i) {
            sine_[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(kTable)));
        }
    }

    int rate() const { return rate_; }
    std::vector<float> Silence(double seconds) const {
        return std::vector<float>(static_cast<std::size_t>(std::lround(seconds * rate_)), 0.0f);
    }

    // The phase step of a frequency; a full cycle is 2^32.
    std::uint32_t Step(double freq) const {
        return static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(std::llround(freq / rate_ * 4294967296.0)) & 0xffffffffu);
    }

    static float Read(const std::vector<float>& table, std::uint32_t phase) {
        const std::size_t i = phase >> kFracBits;
        const float frac = static_cast<float>(phase & kFracMask) * (1.0f / (kFracMask + 1));
        return table[i] + (table[i + 1] - table[i]) * frac;
    }
    const std::vector<float>& SineTable() const { return sine_; }

    // The table of a timbre; harmonic k of table entry i is the sine's entry k*i, exactly.
    const std::vector<float>& Wave(const Harmonics& harmonics) {
        for (const auto& [key, table] : waves_) {
            if (key == harmonics) return table;
        }
        std::vector<float> table(kTable + 1, 0.0f);
        for (std::size_t k = 0; k < harmonics.size(); ++k) {
            if (harmonics[k] == 0.0) continue;
            for (std::size_t i = 0; i <= kTable; ++i) {
                table[i] += static_cast<float>(harmonics[k]) * sine_[(i * (k + 1)) % kTable];
            }
        }
        waves_.emplace_back(harmonics, std::move(table));
        return waves_.back().second;
    }

    void Add(std::vector<float>& out, const Note& note) {
        const std::vector<float>& wave = Wave(note.harmonics);
        const auto first = static_cast<std::size_t>(std::lround(note.start * rate_));
        const auto count = static_cast<std::size_t>(std::lround(note.length * rate_));
        const double glidePerSample =
            note.freqEnd > 0.0 ? (note.freqEnd - note.freq) / static_cast<double>(count) : 0.0;
        std::uint32_t phase = 0;
        std::uint32_t step = Step(note.freq);
        Envelope envelope(rate_, note.length, note.attack, note.decay);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double level = note.amp * envelope.Next(static_cast<double>(i));
            out[first + i] += static_cast<float>(level) * Read(wave, phase);
            phase += step;
            if (glidePerSample != 0.0)
                step = Step(note.freq + glidePerSample * static_cast<double>(i));
        }
    }

    void Add(std::vector<float>& out, const Noise& noise) const {
        const auto first = static_cast<std::size_t>(std::lround(noise.start * rate_));
        const auto count = static_cast<std::size_t>(std::lround(noise.length * rate_));
        std::uint32_t state = noise.seed;
        double low = 0.0;
        double lowOfHigh = 0.0;
        double lowCoefficient = OnePole(noise.lowpass);
        const double highCoefficient = OnePole(noise.highpass);
        Envelope envelope(rate_, noise.length, noise.attack, noise.decay);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            // xorshift32: a fixed seed gives the same clip on every start.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
            // A swept cutoff is recomputed every 64 samples, often enough to be heard as smooth.
            if (noise.lowpassEnd > 0.0 && i % 64 == 0) {
                lowCoefficient = OnePole(noise.lowpass + (noise.lowpassEnd - noise.lowpass) *
                                                             static_cast<double>(i) /
                                                             static_cast<double>(count));
            }
            low += lowCoefficient * (white - low);
            double sample = low;
            if (noise.highpass > 0.0) {
                lowOfHigh += highCoefficient * (low - lowOfHigh);
                sample = low - lowOfHigh;
            }
            const double level = noise.amp * envelope.Next(static_cast<double>(i));
            out[first + i] += static_cast<float>(level * sample);
        }
    }

private:
    double OnePole(double cutoff) const {
        return 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / rate_);
    }

    static constexpr std::size_t kTable = 4096;
    static constexpr int kFracBits = 20;  // 32 bits of phase: 12 index bits, 20 fraction bits
    static constexpr std::uint32_t kFracMask = (1u << kFracBits) - 1;
    int rate_;
    std::vector<float> sine_;
    std::vector<std::pair<Harmonics, std::vector<float>>> waves_;
};

// Scales the loudest sample to `peak` (of full scale) and converts.
std::vector<std::int16_t> ToPcm(const std::vector<float>& in, double peak) {
    float loudest = 0.0f;
    for (float s : in) loudest = std::max(loudest, std::abs(s));
    const double gain = loudest > 0.0f ? peak * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Shifted to positive so truncation rounds, without a branch per sample.
        const double v = std::clamp(static_cast<double>(in[i]) * gain, -32767.0, 32767.0);
        out[i] = static_cast<std::int16_t>(static_cast<int>(v + 32768.5) - 32768);
    }
    return out;
}

SoundClip Effect(Synth& synth, std::string name, double seconds, std::initializer_list<Note> notes,
                 std::initializer_list<Noise> noises = {}, double peak = 0.6) {
    std::vector<float> buffer = synth.Silence(seconds);
    for (const Note& n : notes) synth.Add(buffer, n);
    for (const Noise& n : noises) synth.Add(buffer, n);
    return SoundClip{std::move(name), synth.rate(), 1, ToPcm(buffer, peak)};
}

// Note frequencies, equal temperament from A4.
double Hz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

constexpr std::array<double, 5> kSquare = {1.0, 0.0, 0.33, 0.0, 0.2};
constexpr std::array<double, 5> kTriangle = {1.0, 0.0, 0.11, 0.0, 0.04};
constexpr std::array<double, 5> kBell = {1.0, 0.5, 0.25, 0.12, 0.0};

void SynthEffects(Synth& s, ClipSet& set) {
    const double c5 = Hz(3), e5 = Hz(7), g5 = Hz(10), a5 = Hz(12), c6 = Hz(15);
    set.start = Effect(s, "start", 0.45,
                       {{0.0, 0.2, c5, 1.0, 0.15, {1.0, 0.3, 0.1}},
                        {0.1, 0.2, e5, 1.0, 0.15, {1.0, 0.3, 0.1}},
                        {0.2, 0.25, g5, 1.0, 0.15, {1.0, 0.3, 0.1}}});
    set.cardhit = Effect(s, "cardhit", 0.12, {{0.0, 0.1, 140.0, 0.9, 0.03, {1.0}, 90.0}},
                         {{0.0, 0.09, 0.8, 0.02, 2500.0}});
    set.cardcombo = Effect(s, "cardcombo", 0.55,
                           {{0.0, 0.5, a5, 0.8, 0.2, kBell},
                            {0.06, 0.45, Hz(16), 0.8, 0.2, kBell},
                            {0.12, 0.43, Hz(19), 0.8, 0.2, kBell}});
    set.cardselect = Effect(s, "cardselect", 0.07, {{0.0, 0.06, 1800.0, 1.0, 0.015}},
                            {{0.0, 0.03, 0.4, 0.008, 9000.0, 0.0, 3000.0}});
    set.thirtyone = Effect(s, "thirtyone", 0.55,
                           {{0.0, 0.12, g5, 1.0, 0.0, kSquare},
                            {0.13, 0.12, g5, 1.0, 0.0, kSquare},
                            {0.26, 0.29, c6, 1.0, 0.3, kSquare}});
    set.prepare = Effect(s, "prepare", 0.4, {},
                         {{0.0, 0.1, 1.0, 0.03, 4000.0, 0.0, 600.0, 0.002, 11u},
                          {0.12, 0.1, 1.0, 0.03, 4000.0, 0.0, 600.0, 0.002, 23u},
                          {0.24, 0.14, 1.0, 0.03, 4000.0, 0.0, 600.0, 0.002, 37u}});
    set.endgame = Effect(s, "endgame", 0.58,
                         {{0.0, 0.2, c5, 1.0, 0.1, kTriangle},
                          {0.07, 0.2, e5, 1.0, 0.1, kTriangle},
                          {0.14, 0.2, g5, 1.0, 0.1, kTriangle},
                          {0.21, 0.37, c6, 1.0, 0.25, kTriangle}});
    set.endleavegame = Effect(s, "endleavegame", 0.5,
                              {{0.0, 0.16, Hz(-2), 1.0, 0.2, {1.0, 0.2}},
                               {0.15, 0.16, Hz(-5), 1.0, 0.2, {1.0, 0.2}},
                               {0.3, 0.2, Hz(-9), 1.0, 0.2, {1.0, 0.2}}});
    set.tapdown = Effect(s, "tapdown", 0.05, {{0.0, 0.045, 620.0, 1.0, 0.012}},
                         {{0.0, 0.01, 0.3, 0.004, 3000.0}});
    set.tapup = Effect(s, "tapup", 0.05, {{0.0, 0.045, 940.0, 1.0, 0.01}});
    set.collect =
        Effect(s, "collect", 0.35,
               {{0.0, 0.08, Hz(14), 1.0, 0.0, kSquare}, {0.08, 0.27, Hz(19), 1.0, 0.12, kSquare}});
    set.timerdown =
        Effect(s, "timerdown", 0.08, {{0.0, 0.075, 1000.0, 1.0, 0.03, {1.0, 0.0, 0.33}}});
    set.timerend = Effect(s, "timerend", 0.5,
                          {{0.0, 0.5, 220.0, 1.0, 0.0, {1.0, 0.5, 0.33, 0.25, 0.2}},
                           {0.0, 0.5, 233.0, 0.8, 0.0, {1.0, 0.5, 0.33}}});
    set.button = Effect(s, "button", 0.06, {{0.0, 0.055, 1400.0, 1.0, 0.012}},
                        {{0.0, 0.015, 0.5, 0.004, 5000.0}});
    set.flip = Effect(s, "flip", 0.2, {}, {{0.0, 0.2, 1.0, 0.06, 800.0, 5000.0, 300.0, 0.05, 71u}});
    set.nextturn =
        Effect(s, "nextturn", 0.3,
               {{0.0, 0.12, e5, 1.0, 0.1, {1.0, 0.25}}, {0.1, 0.2, a5, 1.0, 0.1, {1.0, 0.25}}});
    set.nextplayer =
        Effect(s, "nextplayer", 0.42,
               {{0.0, 0.2, Hz(17), 1.0, 0.15, kBell}, {0.15, 0.27, a5, 1.0, 0.15, kBell}});
    set.message = Effect(s, "message", 0.25,
                         {{0.0, 0.06, 1200.0, 1.0, 0.03}, {0.1, 0.06, 1600.0, 1.0, 0.03}});
    set.turnSound.push_back(
        Effect(s, "turn0", 0.25, {{0.0, 0.25, 440.0, 1.0, 0.06, {1.0, 0.0, 0.0, 0.2}}}));
    set.turnSound.push_back(Effect(s, "turn1", 0.3, {{0.0, 0.3, c5, 1.0, 0.1, {1.0, 0.4, 0.1}}}));
}

// The music: four chords of a second each, every note a slow swell that overlaps the next chord.
// Each frequency is a whole number of cycles over the loop and the swells wrap around its end, so
// the last sample runs into the first as smoothly as any two neighbours.
SoundClip SynthMusic(Synth& s) {
    const int rate = s.rate();
    const std::vector<float>& wave = s.Wave({1.0, 0.25, 0.08, 0.0, 0.0});
    const auto frames = static_cast<std::size_t>(std::lround(ClipSynth::kMusicSeconds * rate));
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    const int chords[4][4] = {{-21, -9, -5, -2},     // C: C3 C4 E4 G4
                              {-24, -12, -9, -5},    // Am: A2 A3 C4 E4
                              {-28, -16, -12, -9},   // F: F2 F3 A3 C4
                              {-26, -14, -10, -7}};  // G: G2 G3 B3 D4
    const double slot = ClipSynth::kMusicSeconds / 4.0;
    const double overlap = 0.35;
    const auto length = static_cast<std::size_t>(std::lround((slot + 2 * overlap) * rate));
    for (int c = 0; c < 4; ++c) {
        for (int v = 0; v < 4; ++v) {
            // Rounded to whole cycles per loop; at most an eighth of a hertz off.
            const double freq =
                std::round(Hz(chords[c][v]) * ClipSynth::kMusicSeconds) / ClipSynth::kMusicSeconds;
            const double amp = v == 0 ? 0.9 : 0.5;
            const double pan = v == 0 ? 0.5 : (v % 2 == 1 ? 0.3 : 0.7);
            const double begin = (c * slot - overlap) * rate;
            const auto start = static_cast<std::size_t>(
                (std::lround(begin) + static_cast<long>(frames)) % static_cast<long>(frames));
            // The phase at the start, from the absolute index, so wrapped swells line up.
            const double cycles = freq * static_cast<double>(start) / rate;
            std::uint32_t phase = static_cast<std::uint32_t>(
                std::llround((cycles - std::floor(cycles)) * 4294967296.0) & 0xffffffffLL);
            const std::uint32_t step = s.Step(freq);
            const auto swellStep =
                static_cast<std::uint32_t>(2147483648.0 / static_cast<double>(length));
            std::uint32_t swellPhase = 0;
            const auto leftGain = static_cast<float>(amp * (1.0 - pan));
            const auto rightGain = static_cast<float>(amp * pan);
            std::size_t n = start;
            for (std::size_t i = 0; i < length; ++i) {
                const float swell = Synth::Read(s.SineTable(), swellPhase);
                const float sample = swell * swell * Synth::Read(wave, phase);
                left[n] += leftGain * sample;
                right[n] += rightGain * sample;
                phase += step;
                swellPhase += swellStep;
                if (++n == frames) n = 0;
            }
        }
    }
    std::vector<float> stereo(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    return SoundClip{"music0", rate, 2, ToPcm(stereo, 0.35)};
}

}  // namespace

std::vector<const SoundClip*> ClipSet::All() const {
    std::vector<const SoundClip*> all = {
        &start,    &cardhit,      &cardcombo, &cardselect, &thirtyone,  &prepare,
        &endgame,  &endleavegame, &tapdown,   &tapup,      &collect,    &timerdown,
        &timerend, &button,       &flip,      &nextturn,   &nextplayer, &message};
    for (const SoundClip& c : turnSound) all.push_back(&c);
    for (const SoundClip& c : atmosphere) all.push_back(&c);
    return all;
}

ClipSet ClipSynth::SynthAll() {
    ClipSet set;
    Synth effects(kEffectRate);
    SynthEffects(effects, set);
    Synth music(kMusicRate);
    set.atmosphere.push_back(SynthMusic(music));
    return set;
}

}  // namespace torva
