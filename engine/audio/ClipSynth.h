// The game's sound clips, synthesised at start from tones and noise with envelopes, so the program
// ships no sound files: the effects (each short and distinct), the turn tones and the music loop.
#pragma once

#include <vector>

#include "engine/audio/SoundClip.h"

namespace torva {

struct ClipSet {
    SoundClip start, cardhit, cardcombo, cardselect, thirtyone, prepare, endgame, endleavegame,
        tapdown, tapup, collect, timerdown, timerend, button, flip, nextturn, nextplayer, message;
    std::vector<SoundClip> turnSound;   // "turn0", "turn1": tones that are played at a pitch
    std::vector<SoundClip> atmosphere;  // "music0": a chord loop whose end runs into its start

    // Every clip above, effects first.
    std::vector<const SoundClip*> All() const;
};

class ClipSynth {
public:
    // Effects and turn tones mono at 44.1 kHz; the music stereo at 22.05 kHz.
    static ClipSet SynthAll();

    static constexpr int kEffectRate = 44100;
    static constexpr int kMusicRate = 22050;
    static constexpr double kMusicSeconds = 4.0;
};

}  // namespace torva
